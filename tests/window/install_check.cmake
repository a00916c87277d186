# Installs the build into PREFIX (emptied first) and checks what a desktop
# needs: the program in bin, its desktop entry and its scalable icon.
# cmake -DBUILD_DIR=... -DPREFIX=... -DSOURCE_ICON=... -DDESKTOP_ID=... -DNAME=...
#       -DEXECUTABLE=... -P install_check.cmake

set(id ${DESKTOP_ID})
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

set(program "${PREFIX}/bin/${EXECUTABLE}")
set(entry "${PREFIX}/share/applications/${id}.desktop")
set(icon "${PREFIX}/share/icons/hicolor/scalable/apps/${id}.svg")
set(failures "")

if(NOT EXISTS "${program}" OR IS_DIRECTORY "${program}")
  string(APPEND failures "no program at ${program}\n")
else()
  execute_process(COMMAND test -x "${program}" RESULT_VARIABLE executable)
  if(NOT executable EQUAL 0)
    string(APPEND failures "${program} is not executable\n")
  endif()
endif()

if(NOT EXISTS "${entry}")
  string(APPEND failures "no desktop entry at ${entry}\n")
else()
  file(STRINGS "${entry}" lines)
  list(GET lines 0 group)
  if(NOT group STREQUAL "[Desktop Entry]")
    string(APPEND failures "the desktop entry starts with '${group}', not [Desktop Entry]\n")
  endif()
  foreach(wanted
      "Type=Application"
      "Name=${NAME}"
      "Exec=${EXECUTABLE}"
      "Icon=${id}"
      "Categories=Graphics;"
      "Terminal=false")
    list(FIND lines "${wanted}" found)
    if(found EQUAL -1)
      string(APPEND failures "the desktop entry lacks the line ${wanted}\n")
    endif()
  endforeach()
  list(FILTER lines INCLUDE REGEX "^Comment=.+")
  if(NOT lines)
    string(APPEND failures "the desktop entry has no Comment\n")
  endif()
endif()

if(NOT EXISTS "${icon}")
  string(APPEND failures "no icon at ${icon}\n")
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${icon}" "${SOURCE_ICON}" RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    string(APPEND failures "the installed icon differs from ${SOURCE_ICON}\n")
  endif()
  file(READ "${icon}" svg LIMIT 4096)
  if(NOT svg MATCHES "<svg ")
    string(APPEND failures "the icon is no SVG picture\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "installed into ${PREFIX}: ${program}, ${entry}, ${icon}")
