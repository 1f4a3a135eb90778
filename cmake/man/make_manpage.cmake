# Writes a program's manual page from its own --help text, so that the two cannot say different
# things: run at build time by cmake/packaging.cmake after the program is linked.
#   cmake -DPROGRAM=FILE -DNAME=tessora -DSECTION=1 -DVERSION=1.0.0 -DDATE=2026-12-17 -DOUTPUT=FILE.1
#         [-DSEE_ALSO=tessora-render(1)] -P make_manpage.cmake
# How the help is read (the layout of driver/help_text.h): a line "usage: ..." is the synopsis; a
# line that starts with an option ("  --name ARGUMENT  text", "  -h, --help  text") is a row of
# OPTIONS: the option and its argument, whatever characters the argument holds (FILE, 4:3|16:9),
# up to the first two spaces, then its text; "Options:" is a heading; a line "Exit status: ..."
# is EXIT STATUS; the other lines before the options are the DESCRIPTION, and those after them
# follow it.
cmake_minimum_required(VERSION 3.20)
foreach(_var PROGRAM NAME SECTION VERSION DATE OUTPUT)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "set ${_var}")
  endif()
endforeach()
# No display: the program answers --help without opening one.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        ${PROGRAM} --help
                OUTPUT_VARIABLE _help RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0 OR _help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help failed (${_rc})")
endif()

# Text for roff: backslashes and hyphens escaped, no line starting with a control character.
function(_roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REPLACE ";" "\\;" _help "${_help}")
string(REPLACE "\n" ";" _lines "${_help}")
set(_synopsis)
set(_description)
set(_after)
set(_exit)
set(_rows)  # roff of the OPTIONS section
set(_seen_options FALSE)
foreach(_line IN LISTS _lines)
  string(STRIP "${_line}" _text)
  if(_text STREQUAL "" OR _text STREQUAL "Options:")
    continue()
  endif()
  if(_text MATCHES "^[Uu]sage: *[^ ]+ *(.*)$")
    set(_synopsis "${CMAKE_MATCH_1}")
  elseif(_line MATCHES "^ +(-[a-z], )?(--[a-z][a-z-]*)( [^ ]+)?  +(.*)$")
    set(_seen_options TRUE)
    set(_option "${CMAKE_MATCH_2}")
    if(CMAKE_MATCH_1)
      string(REPLACE ", " "" _short "${CMAKE_MATCH_1}")
      set(_option "${_short}, ${_option}")
    endif()
    string(STRIP "${CMAKE_MATCH_3}" _arg)
    set(_rest "${CMAKE_MATCH_4}")
    _roff(_name "${_option}")
    set(_head "\\fB${_name}\\fR")
    if(NOT _arg STREQUAL "")
      _roff(_arg "${_arg}")
      string(APPEND _head " \\fI${_arg}\\fR")
    endif()
    _roff(_rest "${_rest}")
    string(APPEND _rows ".TP\n${_head}\n${_rest}\n")
  elseif(_text MATCHES "^Exit status: *(.*)$")
    _roff(_exit "${CMAKE_MATCH_1}")
  elseif(_seen_options)
    _roff(_text "${_text}")
    string(APPEND _after ".PP\n${_text}\n")
  else()
    _roff(_text "${_text}")
    list(APPEND _description "${_text}")
  endif()
endforeach()
if(_rows STREQUAL "" OR NOT _description)
  message(FATAL_ERROR "${PROGRAM} --help has no options or no description:\n${_help}")
endif()
# NAME: the first line, as a phrase (lower-case start, no full stop).
list(GET _description 0 _summary)
string(REGEX REPLACE "\\.$" "" _summary "${_summary}")
string(SUBSTRING "${_summary}" 0 1 _first)
string(SUBSTRING "${_summary}" 1 -1 _tail)
string(TOLOWER "${_first}" _first)
set(_summary "${_first}${_tail}")
list(JOIN _description "\n.PP\n" _description)
string(TOUPPER "${NAME}" _title)
_roff(_name "${NAME}")
_roff(_synopsis "${_synopsis}")
set(_page ".\\\" The manual page of ${NAME}, made from its --help by cmake/man/make_manpage.cmake.
.TH ${_title} ${SECTION} ${DATE} \"tessora ${VERSION}\" \"tessora\"
.SH NAME
${_name} \\- ${_summary}
.SH SYNOPSIS
.B ${_name}
${_synopsis}
.SH DESCRIPTION
${_description}
${_after}.SH OPTIONS
${_rows}")
if(_exit)
  string(APPEND _page ".SH EXIT STATUS\n${_exit}\n")
endif()
if(SEE_ALSO MATCHES "^([^(]+)\\(([0-9])\\)$")
  set(_section "${CMAKE_MATCH_2}")
  _roff(_see "${CMAKE_MATCH_1}")
  string(APPEND _page ".SH SEE ALSO\n.BR ${_see} (${_section})\n")
endif()
file(WRITE "${OUTPUT}" "${_page}")
