#!/usr/bin/env bash
# A publisher's application folder as the tests use it: the program at its root, a Chinese-named
# folder with a Chinese-named file, an empty folder, a name with a character GBK lacks (€ is in
# code page 936, 𠀀 only in GB18030), and files with chosen times, one before 1980.
#
#   make_sample_folder.sh FOLDER PROGRAM     PROGRAM: the bytes of Velomark1.511.exe
set -euo pipefail
folder=${1:?usage: make_sample_folder.sh FOLDER PROGRAM}
program=${2:?usage: make_sample_folder.sh FOLDER PROGRAM}
rm -rf "$folder"
mkdir -p "$folder/资料/图片" "$folder/空的文件夹"
cp "$program" "$folder/Velomark1.511.exe"
printf 'Velomark 1.511 的说明\r\n' >"$folder/资料/说明.txt"
head -c 300000 /dev/zero | tr '\0' 'v' >"$folder/资料/图片/大文件.bin"
printf 'price: \xe2\x82\xac 5, 𠀀\n' >"$folder/价格 € 𠀀.txt"
printf 'data' >"$folder/wke.dll"
touch -d '2021-03-04 05:06:07 UTC' "$folder/资料/说明.txt"
touch -d '2019-12-31 23:59:59 UTC' "$folder/资料/图片/大文件.bin"
touch -d '1975-06-01 12:00:01 UTC' "$folder/wke.dll"
touch -d '2024-02-29 10:00:00 UTC' "$folder/价格 € 𠀀.txt" "$folder/Velomark1.511.exe"
