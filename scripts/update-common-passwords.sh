#!/usr/bin/env bash
# Regenerates the built-in list of common leaked passwords from the npm package
# @zxcvbn-ts/language-common (MIT): resources/common-passwords.txt, one entry a line in
# Windows-1252, most common first, and its notices in resources/COPYING.common-passwords.
# A maintainer's tool: the build reads only the two files it writes, never the network.
#   scripts/update-common-passwords.sh [VERSION]
# Version 4.2.0 gave 49,233 entries, all printable ASCII: none had to be left out. Entries
# with a character that has no Windows-1252 form are left out, never altered, and counted.
set -euo pipefail
cd "$(dirname "$0")/.."

version=${1:-4.2.0}
package=@zxcvbn-ts/language-common

command -v npm >/dev/null || scripts/setup.sh npm
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "$package@$version" >/dev/null && tar xzf ./*.tgz)

licence=$(node -p 'require(process.argv[1]).license' "$work/package/package.json")
if [ "$licence" != MIT ]; then
    echo "update-common-passwords: $package $version is under \"$licence\", not MIT" >&2
    exit 1
fi

node - "$work/package/src/passwords.json" resources/common-passwords.txt <<'EOF'
const fs = require('fs');
const [source, target] = process.argv.slice(2);
// The code page's 256 characters by byte: its five unassigned bytes are left unmapped.
const decoder = new TextDecoder('windows-1252');
const byteOf = new Map();
for (let byte = 0; byte < 256; ++byte) {
    if (![0x81, 0x8d, 0x8f, 0x90, 0x9d].includes(byte)) {
        byteOf.set(decoder.decode(Uint8Array.of(byte)), byte);
    }
}
const seen = new Set();
const lines = [];
let leftOut = 0;
for (const entry of JSON.parse(fs.readFileSync(source, 'utf8'))) {
    const chars = [...entry];
    // A line feed or carriage return would split the entry; control characters are not typed.
    if (chars.length === 0 || chars.some((c) => !byteOf.has(c) || byteOf.get(c) < 0x20 ||
                                               byteOf.get(c) === 0x7f)) {
        ++leftOut;
        continue;
    }
    const bytes = Buffer.from(chars.map((c) => byteOf.get(c)));
    const key = bytes.toString('latin1');
    if (!seen.has(key)) {
        seen.add(key);
        lines.push(bytes, Buffer.from('\n'));
    }
}
fs.writeFileSync(target, Buffer.concat(lines));
console.log(`${seen.size} entries written, ${leftOut} left out`);
EOF

{
    echo "The list of common leaked passwords, resources/common-passwords.txt, is taken from"
    echo "the npm package $package, version $version, file src/passwords.json,"
    echo "by scripts/update-common-passwords.sh. The package is under the MIT licence:"
    echo
    cat <<'EOF'
Copyright (c) 2012-2016 Dan Wheeler and Dropbox, Inc.
Copyright (c) 2021 @zxcvbn-ts

Permission is hereby granted, free of charge, to any person obtaining
a copy of this software and associated documentation files (the
"Software"), to deal in the Software without restriction, including
without limitation the rights to use, copy, modify, merge, publish,
distribute, sublicense, and/or sell copies of the Software, and to
permit persons to whom the Software is furnished to do so, subject to
the following conditions:

The above copyright notice and this permission notice shall be
included in all copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND,
EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND
NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE
LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION
OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION
WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.
EOF
    echo
    echo "The package's notice on where its data came from (NOTICE.md), kept as it asks:"
    echo
    cat "$work/package/NOTICE.md"
} >resources/COPYING.common-passwords
