# Runs `cmake --install BUILD_DIR --prefix /usr` with DESTDIR=DEST_DIR and
# checks the installed tree: exactly the expected files, icons of the size
# their folder promises, and a desktop entry and metainfo that name what was
# installed beside them.
cmake_minimum_required(VERSION 3.25)

set(id io.github.riegelkammer.Riegelkammer)
set(expected
    usr/bin/riegelkammer
    usr/share/applications/${id}.desktop
    usr/share/doc/riegelkammer/changelog.gz
    usr/share/doc/riegelkammer/copyright
    usr/share/icons/hicolor/128x128/apps/${id}.png
    usr/share/icons/hicolor/16x16/apps/${id}.png
    usr/share/icons/hicolor/24x24/apps/${id}.png
    usr/share/icons/hicolor/256x256/apps/${id}.png
    usr/share/icons/hicolor/32x32/apps/${id}.png
    usr/share/icons/hicolor/48x48/apps/${id}.png
    usr/share/icons/hicolor/64x64/apps/${id}.png
    usr/share/icons/hicolor/scalable/apps/${id}.svg
    usr/share/man/man1/riegelkammer.1.gz
    usr/share/metainfo/${id}.metainfo.xml
)

function(fail message)
    message(SEND_ERROR "${message}")
endfunction()

file(REMOVE_RECURSE "${DEST_DIR}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${DEST_DIR}
            ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

# The list of files, nothing missing and nothing more.
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${DEST_DIR} ${DEST_DIR}/*)
list(SORT installed)
list(SORT expected)
set(missing ${expected})
list(REMOVE_ITEM missing ${installed})
set(unexpected ${installed})
list(REMOVE_ITEM unexpected ${expected})
if(missing)
    string(REPLACE ";" "\n  " missing "${missing}")
    fail("not installed:\n  ${missing}")
endif()
if(unexpected)
    string(REPLACE ";" "\n  " unexpected "${unexpected}")
    fail("installed but not expected:\n  ${unexpected}")
endif()

# The program can be run by everyone.
execute_process(COMMAND test -x ${DEST_DIR}/usr/bin/riegelkammer RESULT_VARIABLE notExecutable)
if(NOT notExecutable EQUAL 0)
    fail("usr/bin/riegelkammer is not executable")
endif()

# Every PNG is a square of the size its folder names.
foreach(size 16 24 32 48 64 128 256)
    set(png ${DEST_DIR}/usr/share/icons/hicolor/${size}x${size}/apps/${id}.png)
    if(NOT EXISTS ${png})
        continue()
    endif()
    file(READ ${png} signature LIMIT 8 HEX)
    file(READ ${png} header OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING "${header}" 0 8 widthHex)
    string(SUBSTRING "${header}" 8 8 heightHex)
    math(EXPR width "0x${widthHex}")
    math(EXPR height "0x${heightHex}")
    if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
        fail("${size}x${size} icon is not a ${size} x ${size} PNG (${width} x ${height})")
    endif()
endforeach()

# The desktop entry starts the installed program and shows the installed icon.
set(desktop ${DEST_DIR}/usr/share/applications/${id}.desktop)
if(EXISTS ${desktop})
    file(STRINGS ${desktop} lines)
    foreach(want "Exec=riegelkammer" "Icon=${id}" "Name=Riegelkammer"
                 "Categories=Utility;Security;")
        if(NOT want IN_LIST lines)
            fail("the desktop entry lacks the line ${want}")
        endif()
    endforeach()
endif()

# The metainfo carries the same id and launches that desktop entry.
set(metainfo ${DEST_DIR}/usr/share/metainfo/${id}.metainfo.xml)
if(EXISTS ${metainfo})
    file(READ ${metainfo} xml)
    foreach(want "<id>${id}</id>" "<launchable type=\"desktop-id\">${id}.desktop</launchable>"
                 "<project_license>MIT</project_license>" "<binary>riegelkammer</binary>")
        string(FIND "${xml}" "${want}" at)
        if(at EQUAL -1)
            fail("the metainfo lacks ${want}")
        endif()
    endforeach()
endif()

# The compressed files are whole gzip streams.
foreach(gz usr/share/man/man1/riegelkammer.1.gz usr/share/doc/riegelkammer/changelog.gz)
    if(EXISTS ${DEST_DIR}/${gz})
        execute_process(COMMAND gzip -t ${DEST_DIR}/${gz} RESULT_VARIABLE broken)
        if(NOT broken EQUAL 0)
            fail("${gz} is not a valid gzip file")
        endif()
    endif()
endforeach()
