# Shrinks a song document to what the converter reads: the lines of the
# song's head that a readable score takes (names, tempo, meter), the pattern
# pool and the sequence. Patterns are kept while they fit in `budget` bytes
# with the head; sequence entries that name a dropped pattern are dropped
# with it.
# Usage: awk -v budget=BYTES -f reduce-song.awk Song.xml
NR <= 2 { print; next }
/<PatternPool>/ { region = "pool"; pool = 1 }
!pool && /^[ \t]*<(\/?GlobalSongData>|SongName>|Artist>|BeatsPerMin>|LinesPerBeat>|SignatureNumerator>|SignatureDenominator>|\/?Instruments>|Instrument[ >]|\/Instrument>|\/?Tracks>|Sequencer[A-Za-z]*Track |Name>)/ {
  used += length($0) + 1
  print
  next
}
/<PatternSequence>/ { region = "sequence" }
region == "pool" && /<Pattern>/ { inPattern = 1; count = 0; size = 0; fits = 1 }
region == "pool" && inPattern {
  size += length($0) + 1
  if (used + size > budget) fits = 0
  if (fits) lines[++count] = $0
  if ($0 ~ /^[ \t]*<\/Pattern>[ \t\r]*$/) {
    inPattern = 0
    if (fits) {
      for (i = 1; i <= count; i++) print lines[i]
      used += size
      kept++
    }
  }
  next
}
region == "sequence" && /<Pattern>[0-9]+<\/Pattern>/ {
  number = $0
  gsub(/[^0-9]/, "", number)
  if (number + 0 < kept) print
  next
}
region != "" { print }
/<\/PatternPool>|<\/PatternSequence>/ { region = "" }
