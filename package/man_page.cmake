# Writes the man page of one program at build time, run with cmake -P:
#   cmake -DTOOL=path -DNAME=mixor -DSUMMARY=... -DGUIDE=assembler.md
#         -DVERSION=1.1.0 -DOUTPUT=mixor.1 -P man_page.cmake
# The page is the program's own --help text: its usage lines as the
# synopsis, everything after them, line for line, as the description (kept
# as written, so its tables stay aligned), and the guide that tells the rest.
# No other tool is needed, so every build gets the same, complete pages.
execute_process(COMMAND "${TOOL}" --help RESULT_VARIABLE status OUTPUT_VARIABLE help ERROR_QUIET)
if(NOT status EQUAL 0 OR NOT help MATCHES "^Usage: ")
  message(FATAL_ERROR "${NAME} --help did not print its usage (status ${status})")
endif()

# roff: a backslash is \e, a minus \-, and a line must not start with a
# dot or an apostrophe, which would make it a request.
function(roff_line text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  if(text MATCHES "^[.']")
    set(text "\\&${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# CMake lists split at semicolons: they are kept as a placeholder.
string(REPLACE ";" "<semicolon>" help "${help}")
string(REGEX REPLACE "\n$" "" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(synopsis "")
set(description "")
set(in_usage ON)
foreach(line IN LISTS lines)
  string(REPLACE "<semicolon>" ";" line "${line}")
  if(in_usage AND line MATCHES "^(Usage: +| +)${NAME}( |$)(.*)")
    roff_line("${CMAKE_MATCH_3}" args)
    string(APPEND synopsis ".B ${NAME}\n${args}\n.br\n")
    continue()
  endif()
  set(in_usage OFF)
  if(line STREQUAL "")
    string(APPEND description "\n")
  else()
    roff_line("${line}" text)
    string(APPEND description "${text}\n")
  endif()
endforeach()

string(TOUPPER "${NAME}" title)
roff_line("${SUMMARY}" summary)
file(WRITE "${OUTPUT}" ".TH ${title} 1 \"\" \"n64cart ${VERSION}\" \"User Commands\"
.SH NAME
${NAME} \\- ${summary}
.SH SYNOPSIS
${synopsis}.SH DESCRIPTION
.nf
${description}.fi
.SH SEE ALSO
The guide ${GUIDE} in the toolchain's documentation folder (share/doc/n64cart)
describes the program in full: its console text, its files and its exit status.
")
