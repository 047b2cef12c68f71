#!/usr/bin/env bash
# Writes THIRD-PARTY-NOTICES.txt (beside this script) from Debian's copyright files of the
# mingw-w64 packages the Windows programs are built with: the mingw-w64 runtime and winpthreads,
# which the static .exe files embed, in full; and the runtime library exception of GCC, under
# which libstdc++ and libgcc are embedded.
# Usage: packaging/windows/make_notices.sh   (needs mingw-w64-common and gcc-mingw-w64-base)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mingw=/usr/share/doc/mingw-w64-common/copyright
gcc=/usr/share/doc/gcc-mingw-w64-base/copyright
for f in "$mingw" "$gcc"; do
  [ -f "$f" ] || { echo "make_notices: $f is missing" >&2; exit 1; }
done
mingwVersion=$(dpkg-query -W -f '${Version}' mingw-w64-common 2>/dev/null || echo unknown)
gccVersion=$(dpkg-query -W -f '${Version}' gcc-mingw-w64-base 2>/dev/null || echo unknown)
{
  cat <<END
Third-party notices for quillmoor.exe, quillmoor-ctl.exe and quillmoor-check.exe

The Windows programs are linked statically with parts of the mingw-w64 toolchain: the mingw-w64
C runtime start-up code and library, the winpthreads threads library, and GCC's libstdc++ and
libgcc. Their notices follow. Quillmoor itself is under the MIT licence (LICENSE).

========================================================================================
1. mingw-w64 runtime and winpthreads
   Source of this text: /usr/share/doc/mingw-w64-common/copyright of Debian's
   mingw-w64-common package, version $mingwVersion, reproduced in full.
========================================================================================

END
  tr -d '\r' <"$mingw"
  cat <<END

========================================================================================
2. libstdc++ and libgcc: the GCC Runtime Library Exception
   Source of this text: /usr/share/doc/gcc-mingw-w64-base/copyright of Debian's
   gcc-mingw-w64-base package, version $gccVersion: its statement on the runtime libraries
   and the exception's full text. The GNU General Public License, version 3, it refers to is
   at https://www.gnu.org/licenses/gpl-3.0.txt.
========================================================================================

END
  sed -n '/^The following runtime libraries are licensed/,/^ - libvtv$/p' "$gcc"
  echo
  sed -n '/^GCC RUNTIME LIBRARY EXCEPTION/,/requirements of the license of GCC\./p' "$gcc"
} >"$here/THIRD-PARTY-NOTICES.txt"
