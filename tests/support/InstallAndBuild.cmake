# Installs the build tree BUILD into a fresh PREFIX, then configures, builds
# and runs the downstream project SOURCE against it, with nothing but the
# prefix to go by: find_package(Mirelta) finds ROOT itself, and the installed
# library and program find ROOT's libraries without LD_LIBRARY_PATH.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
foreach(f lib/libMirelta.so lib/libMirelta.so.0.3 lib/libMirelta.rootmap lib/anlibDict_rdict.pcm
          include/anlib/ANL4DVector.h include/LCME/LCMEZH.h lib/cmake/Mirelta/MireltaConfig.cmake)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${PREFIX}/downstream-build
                        -DCMAKE_PREFIX_PATH=${PREFIX} RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "configure failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${PREFIX}/downstream-build RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "build failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${PREFIX}/downstream-build/downstream
                RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "downstream program failed: ${rc}")
endif()
if(EXISTS ${PREFIX}/bin/mirelta-xsec)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${PREFIX}/bin/mirelta-xsec -p ZH -n 1000
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc)
    message(FATAL_ERROR "installed mirelta-xsec failed: ${rc}")
  endif()
endif()
# The installed Python package loads the installed library by its own place.
if(PYTHON AND IMPORT_TEST)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${PYTHON} ${IMPORT_TEST}
                          ${PREFIX}/lib/python RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "importing the installed mirelta package failed: ${rc}")
  endif()
endif()
