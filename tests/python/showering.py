"""Showering a Les Houches file with Pythia 8 as the tests do it: set up by
the file's .cmnd alone, every event read, every failure counted, and the
loop bounded by the file's events, so that it ends whatever Pythia does."""

import pythia8mc


def shower(path, events, on_event=None):
    """Showers the `events` events of `path`; on_event(pythia, k) sees the
    k-th showered event. Returns (pythia, showered, failed), having read to
    the end of the file."""
    pythia = pythia8mc.Pythia("", False)
    assert pythia.readFile(path + ".cmnd"), path
    assert pythia.init(), path
    showered = failed = 0
    ended = False
    for _ in range(events + 1):  # every next() reads an event: at most the file's, then its end
        if not pythia.next():
            if pythia.infoPython().atEndOfFile():
                ended = True
                break
            failed += 1
            continue
        if on_event is not None:
            on_event(pythia, showered)
        showered += 1
    assert ended, (path, "the end of the file after all its events", showered, failed)
    return pythia, showered, failed
