#!/bin/sh
# make_project.sh DIR [SECONDS] [BOARDS] [KIND] [SOURCES] [SONGS]: writes DIR/project.fm
# for the engine benchmark with BOARDS x 24 channels (default 4), all sending
# RDS (PS, RadioText, AF filler), each playing 44.1 kHz 16-bit stereo tones
# made by sox. SOURCES (default 1) is the number of RDS sources the project
# holds: the channels use the first one, the others (each with PS, long PS,
# four RadioTexts, AF lists and four EON rows, about 750 bytes) make the
# working copy as large as a big installation's. KIND chooses the playlists:
#   flac  (default) one FLAC file of SECONDS (default 20) per playlist;
#   songs           songs of SECONDS (here default 2) in MP3, Ogg Vorbis,
#                   FLAC and WAV by turns, so every channel changes song
#                   every SECONDS seconds.
# SONGS (songs only, default 0): each channel gets a playlist of its own of
# SONGS entries, symbolic links in DIR/songs/CHANNEL to the four songs of its
# tone by turns. The program's song table holds a row per path played, so it
# grows to channels x SONGS rows. A link followed gets a new access time:
#   find DIR/songs -type l -neweram DIR/project.fm | wc -l
# counts the paths played since the project was written.
set -e
dir=$1
boards=${3:-4}
kind=${4:-flac}
sources=${5:-1}
songs=${6:-0}
if [ "$kind" = songs ]; then
    seconds=${2:-2}
else
    seconds=${2:-20}
fi
if [ -z "$dir" ] || { [ "$kind" != flac ] && [ "$kind" != songs ]; }; then
    echo "usage: make_project.sh DIR [SECONDS] [BOARDS] [flac|songs] [SOURCES] [SONGS]" >&2
    exit 2
fi
channels=$((boards * 24))
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
project="$dir/project.fm"

# tone N LENGTH FILE: two sines that differ per playlist, in the format the
# file's ending names.
tone() {
    [ -f "$3" ] || sox -n -r 44100 -c 2 -b 16 "$3" synth "$2" sine $((200 + 20 * $1)) \
        sine $((400 + 30 * $1))
}

# playlist N: the playlist entries of playlist N, one "index=path" a line.
playlist() {
    if [ "$kind" = flac ]; then
        tone "$1" "$seconds" "$dir/tone$1.flac"
        echo "0=$dir/tone$1.flac"
        return
    fi
    wav="$dir/song$1.wav"
    tone "$1" "$seconds" "$wav"
    [ -f "$dir/song$1.mp3" ] || lame --quiet "$wav" "$dir/song$1.mp3"
    [ -f "$dir/song$1.ogg" ] || oggenc -Q -o "$dir/song$1.ogg" "$wav"
    [ -f "$dir/song$1.flac" ] || flac -s -f -o "$dir/song$1.flac" "$wav"
    echo "0=$dir/song$1.mp3"
    echo "1=$dir/song$1.ogg"
    echo "2=$dir/song$1.flac"
    echo "3=$wav"
}

# own_playlist CHANNEL N: SONGS links of channel CHANNEL to the songs of tone N,
# as playlist entries. The songs must exist (playlist N made them).
own_playlist() {
    python3 - "$dir" "$1" "$2" "$songs" <<'PYTHON'
import os, sys
folder, channel, tone, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
links = os.path.join(folder, "songs", channel)
os.makedirs(links, exist_ok=True)
endings = ["mp3", "ogg", "flac", "wav"]
for m in range(count):
    ending = endings[m % 4]
    link = os.path.join(links, "%d.%s" % (m, ending))
    if not os.path.islink(link):
        os.symlink(os.path.join(folder, "song%s.%s" % (tone, ending)), link)
    print("%d=%s" % (m, link))
PYTHON
}

printf '[board]\ngmin=1\nband=0\nattn=0\n\n' > "$project"
printf '[rds.1]\nused=1\nps=BENCH\nrta=Benchmark RadioText\npi=d311\n0=-1\n2=60\n\n' >> "$project"
if [ "$sources" -gt 1 ]; then
    awk -v sources="$sources" 'BEGIN {
        for (n = 2; n <= sources; n++) {
            printf "[rds.%d]\nused=1\nname=Source %d\nps=SRC%d\n", n, n, n % 100000
            printf "lps=Source number %d with a long name\npi=%x\ntp=1\npty=%d\n", n, 4096 + n % 61000, n % 31 + 1
            printf "rta=Now playing on source %d: the song title by the artist\n", n
            printf "rtb=Next on source %d: the news\n", n
            printf "rtc=Enhanced text C of source %d\nrtd=Enhanced text D of source %d\n", n, n
            printf "af=%d %d %d\nafs=%d %d\nafr=%d\n", 900 + n % 100, 950 + n % 50, 1000 + n % 80, 910 + n % 90, 960 + n % 40, 1010 + n % 70
            for (m = 0; m < 4; m++)
                printf "eon\\%d=%d %x %d 1 0 %x\neon\\%d\\ps=EON%d\n", m, m, 8192 + (n + m) % 4096, m + 3, m, m, m
            printf "\n"
        }
    }' >> "$project"
fi
for n in $(seq 1 "$channels"); do
    k=$(( (n - 1) % 24 + 1 ))
    freq=$(awk "BEGIN { printf \"%.1f\", 87.6 + ((($n - 1) % 24) * 0.8) }")
    printf '[channel.%d]\nused=1\nfreq=%s\nidaudio=%d\nidrds=1\n\n' "$n" "$freq" "$n" >> "$project"
    list=$k
    [ "$songs" -gt 0 ] && list=$((n + 24))
    printf '[audio.%d]\nused=1\ntype=2\nfile=playlist.%d\n\n' "$n" "$list" >> "$project"
done
for k in $(seq 1 24); do
    printf '[playlist.%d]\n' "$k" >> "$project"
    playlist "$k" >> "$project"
    printf '\n' >> "$project"
done
# Playlists 25 on: one per channel, made after the songs of playlists 1-24.
if [ "$kind" = songs ] && [ "$songs" -gt 0 ]; then
    for n in $(seq 1 "$channels"); do
        printf '[playlist.%d]\n' $((n + 24)) >> "$project"
        own_playlist "$n" $(( (n - 1) % 24 + 1 )) >> "$project"
        printf '\n' >> "$project"
    done
fi

echo "$project"
