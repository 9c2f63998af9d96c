# Joins the rootmap fragments of the dictionaries (IN, a list) into the one
# rootmap of the library (OUT).
set(text "")
foreach(f IN LISTS IN)
  file(READ ${f} part)
  string(APPEND text "${part}\n")
endforeach()
file(WRITE ${OUT}.tmp "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT}.tmp ${OUT})
file(REMOVE ${OUT}.tmp)
