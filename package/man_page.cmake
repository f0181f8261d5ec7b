# Writes the man page of one program at build time, run with cmake -P:
#   cmake -DTOOL=path -DNAME=mixor -DSUMMARY=... -DSYNOPSIS=... -DGUIDE=assembler.md
#         -DVERSION=1.1.0 [-DHELP2MAN=path] -DOUTPUT=mixor.1 -P man_page.cmake
# From the program's own --help and --version through help2man where both
# are there; otherwise a short page from the summary and the synopsis.
if(HELP2MAN)
  execute_process(COMMAND "${TOOL}" --help RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    execute_process(COMMAND "${HELP2MAN}" --no-info --name "${SUMMARY}" --output "${OUTPUT}" "${TOOL}"
                    RESULT_VARIABLE status)
    if(status EQUAL 0)
      return()
    endif()
  endif()
endif()

string(TOUPPER "${NAME}" title)
string(REPLACE "-" "\\-" SYNOPSIS "${SYNOPSIS}")
file(WRITE "${OUTPUT}" ".TH ${title} 1 \"\" \"n64cart ${VERSION}\" \"User Commands\"
.SH NAME
${NAME} \\- ${SUMMARY}
.SH SYNOPSIS
.B ${NAME}
${SYNOPSIS}
.SH DESCRIPTION
The guide ${GUIDE} in the toolchain's documentation folder (share/doc/n64cart)
describes the program, its console text and its exit status.
")
