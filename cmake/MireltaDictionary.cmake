# mirelta_dictionary(<dir> <header>...)
#
# Generates the ROOT dictionary <dir>Dict from the given headers (paths below
# src/) and rootdict/<dir>LinkDef.h with rootcling. Appends the generated
# source to MIRELTA_DICT_SOURCES, its rootmap fragment to MIRELTA_ROOTMAPS and
# its pcm file to MIRELTA_PCMS. The headers are recorded relative to src/, so
# that the interpreter finds a class's declaration by its short path.
function(mirelta_dictionary dir)
  set(gen ${CMAKE_BINARY_DIR}/rootdict)
  set(linkdef ${CMAKE_CURRENT_SOURCE_DIR}/rootdict/${dir}LinkDef.h)
  set(out ${gen}/${dir}Dict.cxx)
  set(pcm ${gen}/${dir}Dict_rdict.pcm)
  set(map ${gen}/${dir}Dict.rootmap)
  file(MAKE_DIRECTORY ${gen})
  add_custom_command(
    OUTPUT ${out} ${pcm} ${map}
    COMMAND ${ROOTCLING} -f ${out} -rml libMirelta.so -rmf ${map}
            -I${MIRELTA_SRC} ${ARGN} ${linkdef}
    WORKING_DIRECTORY ${MIRELTA_SRC}
    DEPENDS ${linkdef} ${MIRELTA_HEADERS}
    COMMENT "Generating ROOT dictionary ${dir}Dict"
    VERBATIM)
  set(MIRELTA_DICT_SOURCES ${MIRELTA_DICT_SOURCES} ${out} PARENT_SCOPE)
  set(MIRELTA_ROOTMAPS ${MIRELTA_ROOTMAPS} ${map} PARENT_SCOPE)
  set(MIRELTA_PCMS ${MIRELTA_PCMS} ${pcm} PARENT_SCOPE)
endfunction()
