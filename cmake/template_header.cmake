# SPDX-License-Identifier: GPL-2.0-or-later
# Gives a template just extracted by xgettext the project's own header
# comment: the licence line, what the texts are, and who holds them.
#
# cmake -DTEMPLATE=file.pot -DTITLE=... -DHOLDER=... -DYEAR=... -P template_header.cmake

file(READ ${TEMPLATE} text)
string(FIND "${text}" "#, fuzzy\n" start)
if(start LESS 0)
  message(FATAL_ERROR "${TEMPLATE}: no header entry")
endif()
string(SUBSTRING "${text}" ${start} -1 entries)
# A template's charset is left for each translation to set, except that
# every catalogue of the project is written in UTF-8.
string(REPLACE "charset=CHARSET" "charset=UTF-8" entries "${entries}")
# The licence line below is the template's, not this file's (REUSE-IgnoreStart).
file(WRITE ${TEMPLATE}
  "# SPDX-License-Identifier: GPL-2.0-or-later\n"
  "# ${TITLE}\n"
  "# Copyright (C) ${YEAR} ${HOLDER}\n"
  "# This file is distributed under the GNU General Public License, version 2\n"
  "# or (at your option) any later version, like the programs themselves.\n"
  "# FIRST AUTHOR <EMAIL@ADDRESS>, YEAR.\n"
  "#\n"
  "${entries}")
# REUSE-IgnoreEnd
