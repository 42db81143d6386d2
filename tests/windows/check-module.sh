#!/usr/bin/env bash
# Checks the Windows module's export and import tables: it exports the three
# VST3 entry points and loads with nothing but Windows' own DLLs (the C++
# runtime, libgcc, winpthread, zlib, libpng and libjpeg are linked in).
#
#   tests/windows/check-module.sh path/to/Korvalin.vst3 (the DLL)
set -uo pipefail

module="${1:?usage: $0 MODULE.vst3}"
objdump="${OBJDUMP:-x86_64-w64-mingw32-objdump}"
headers="$("$objdump" -p "$module")" || { echo "FAILED: $objdump -p $module"; exit 1; }

passed=0
failed=0
report() # text, then the exit status of the check just run
{
    if [[ $2 -eq 0 ]]; then
        echo "ok: $1"
        passed=$((passed + 1))
    else
        echo "FAILED: $1"
        failed=$((failed + 1))
    fi
}

grep -q "file format pei-x86-64" <<<"$headers" && grep -qE "^Magic[[:space:]]+020b" <<<"$headers"
report "64-bit x86 module (PE32+)" $?
grep -qE "^Characteristics .*" <<<"$headers" && grep -qE "^[[:space:]]+DLL$" <<<"$headers"
report "is a DLL" $?

# Exported names: the [Ordinal/Name Pointer] Table lists one "[n] name" per line.
exports="$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" \
    | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort)"
[[ "$exports" == "$(printf '%s\n' ExitDll GetPluginFactory InitDll)" ]]
report "exports exactly GetPluginFactory, InitDll, ExitDll (found: $(tr '\n' ' ' <<<"$exports"))" $?

# Imported DLLs must all be Windows' own.
imports="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '[:upper:]' '[:lower:]' | sort -u)"
system_dll='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|imm32|shlwapi|version|winmm|ws2_32|wsock32|wininet|rpcrt4|dxgi|d2d1|dwrite|d3d11|dwmapi|uxtheme|shcore|opengl32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'
foreign="$(grep -vE "$system_dll" <<<"$imports")"
[[ -n "$imports" && -z "$foreign" ]]
report "imports only Windows DLLs (found: $(tr '\n' ' ' <<<"$imports"))" $?

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
