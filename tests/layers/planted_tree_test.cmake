# cmake -DCHECK=<check_layers.cmake> -DWORK=<scratch folder> -P planted_tree_test.cmake
# Plants small source trees and runs the layer check on each: a sound tree passes, and every
# planted fault is named in the failure.
cmake_minimum_required(VERSION 3.25)

function(plant root file text)
  file(WRITE ${root}/${file} "${text}\n")
endfunction()

function(run_check root out_rc out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${o}${e}")
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

set(failures "")
function(expect_fault text fault)
  string(FIND "${text}" "${fault}" at)
  if(at EQUAL -1)
    set(failures "${failures}\n  not reported: ${fault}" PARENT_SCOPE)
  endif()
endfunction()

# A sound tree: downward includes only, Qt only where allowed, a build tree and tests ignored.
set(sound ${WORK}/sound)
file(REMOVE_RECURSE ${sound})
plant(${sound} data/records.h "#include \"plat/core/gbk.h\"")
plant(${sound} plat/core/gbk.h "#include <string>")
plant(${sound} data/engine/run.h "#include \"data/records.h\"\n#include \"local.h\"")
plant(${sound} plat/ui/dialog.h "#include <QDialog>\n#include \"plat/core/gbk.h\"")
plant(${sound} tests/data/records_test.cpp "#include \"app/main_frame.h\"")
plant(${sound} build/CMakeCache.txt "")
plant(${sound} build/app/moc_x.cpp "#include <QObject>")
run_check(${sound} rc text)
if(NOT rc EQUAL 0)
  set(failures "${failures}\n  a sound tree was refused: ${text}")
endif()

# Planted faults: an unlisted subfolder, an unlisted top folder, an include of a file no layer
# owns, Qt below the widget line, and includes upwards.
set(planted ${WORK}/planted)
file(REMOVE_RECURSE ${planted})
plant(${planted} app/main_frame.h "#include <QMainWindow>")
plant(${planted} data/records.h "#include \"newstuff/planted.h\"")
plant(${planted} newstuff/planted.h "#include <QWidget>\n#include \"app/main_frame.h\"")
plant(${planted} display/overlay/overlay.h "#include \"data/records.h\"")
plant(${planted} display/chart.h "#include \"display/overlay/overlay.h\"")
plant(${planted} data/engine/run.h "#include <QString>\n#include \"display/chart.h\"")
run_check(${planted} rc text)
if(rc EQUAL 0)
  set(failures "${failures}\n  the planted tree passed")
endif()
expect_fault("${text}" "newstuff/planted.h: the folder 'newstuff' is no layer")
expect_fault("${text}" "display/overlay/overlay.h: the folder 'display/overlay' is no layer")
expect_fault("${text}" "data/records.h: #include \"newstuff/planted.h\" (no layer")
expect_fault("${text}" "display/chart.h: #include \"display/overlay/overlay.h\" (no layer")
expect_fault("${text}" "data/engine/run.h: #include <QString> (this layer is widget-free)")
expect_fault("${text}" "data/engine/run.h: #include \"display/chart.h\" (data/engine does not stand on display)")

if(failures)
  message(FATAL_ERROR "The layer check:${failures}")
endif()
