# Renders the manual page PAGE as `man` shows it on an 80-column terminal and
# checks that groff has nothing to warn about, that no German word is broken
# by English hyphenation, and that the page names the keyboard's way to every
# command and what protects the list.
cmake_minimum_required(VERSION 3.25)

find_program(MAN man)
if(NOT MAN)
    message(FATAL_ERROR "man is not installed (Debian package man-db)")
endif()
# Where a line breaks depends on the width: a word hyphenated at one width
# is whole at another.
foreach(width 60 70 80 90)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=${width} LANG=C.UTF-8
                ${MAN} --warnings -E UTF-8 -l ${PAGE}
        RESULT_VARIABLE result OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "man failed (${result}):\n${warnings}")
    endif()
    if(NOT warnings STREQUAL "")
        message(SEND_ERROR "man warns at ${width} columns:\n${warnings}")
    endif()
    # A word broken at the end of a line, with groff's hyphen (U+2010) or a
    # hyphen-minus.
    string(REGEX MATCH "[^ \n]*[A-Za-z](-|‐)\n *[a-z]+" broken "${page}")
    if(broken)
        message(SEND_ERROR "a word is hyphenated at ${width} columns: ${broken}")
    endif()
endforeach()

# The words of the page, whatever the line breaks.
string(REGEX REPLACE "[ \n]+" " " text "${page}")
foreach(want "Alt+S" "Alt+L" "Alt+A" "F1" "Tabulatortaste" "Eingabetaste"
             "in Sekunden lesen, auch ohne das Hauptpasswort" "(0600)" "(0700)"
             "RegeditX.dll")
    string(FIND "${text}" "${want}" at)
    if(at EQUAL -1)
        message(SEND_ERROR "the manual page does not say ${want}")
    endif()
endforeach()
# Nothing the package does not install.
string(FIND "${text}" "README" at)
if(NOT at EQUAL -1)
    message(SEND_ERROR "the manual page points to a README, which the package does not ship")
endif()
