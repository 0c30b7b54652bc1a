#!/bin/sh
# CPack's strip for the Debian packages: as dh_strip does for programs, the compiler's .comment and the
# .note section go too (the build ID stays, in its own .note.gnu.build-id section).
exec strip --remove-section=.comment --remove-section=.note "$@"
