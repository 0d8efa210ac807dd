// SPDX-License-Identifier: GPL-2.0-or-later
// Finding a descriptor that refers to the Linux console with a keyboard.
#pragma once

bool is_a_console(int fd);

// A descriptor on path in the first access mode that opens, or negative.
int open_console_path(const char *path);

// A console descriptor, from path when given, else from the usual places;
// ends the process with status 1 when there is none.
int acquire_console_fd(const char *path);
