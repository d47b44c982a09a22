#!/bin/sh
# Writes COUNT setting documents (looks) under FOLDER, spread over eight
# category sub-folders, for the preset library benchmark.
# Usage: make-looks.sh FOLDER COUNT
set -eu
folder=$1
count=$2
i=0
while [ "$i" -lt "$count" ]; do
    category="Category $((i % 8))"
    mkdir -p "$folder/$category"
    cat > "$folder/$category/${category}__Look $i.f1s" <<DOC
<?xml version="1.0" encoding="UTF-8"?>
<setting set="Lumetra 6" filter="Lumetra" vxxml_version="1">
    <languages>
        <lang locale="en_us" name="Look $i" category="$category" desc="Generated look number $i, for timing the library start."/>
    </languages>
    <parameters>
        <param keyid="1128752487">true</param>
        <param keyid="1181306191">1815372646</param>
        <param keyid="1128686179">$((i % 50))</param>
        <param keyid="1128686968">0.$((i % 10))</param>
        <param keyid="1128687203">RGB: 255 $((i % 256)) 0 </param>
    </parameters>
</setting>
DOC
    i=$((i + 1))
done
