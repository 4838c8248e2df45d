/*
 * Builds the program's table of setting keys, the rules an editor or the store reads for each key:
 * type, bounds, step, unit and translated help. Each row of kRows becomes one KeyInfo under its
 * key, and defineFields then adds narrower value domains and the per-field rules of list keys. The
 * table is a function-local static, filled the first time it is used. define() clears and refills
 * it, setBandBounds() rewrites the bounds of channel.freq, and the lookups read it. A refill puts
 * channel.freq back to its row's bounds, so a band has to be set again after each define().
 */
#include "settings/ParameterSchema.h"

#include "settings/AirLimits.h"

#include <QCoreApplication>

#include <iterator>

namespace {

// One key of the table as constant data. fill() copies it field by field into a KeyInfo; the two
// strings are turned into QStrings there.
struct Row
{
    // The key exactly as it is looked up. A trailing dot, as in "playlist." or "rds.gmin.", is
    // part of the name, so "rds.gmin." and "rds.gmin.0" are two separate entries.
    const char* key;
    // A KeyInfo type constant, combined with KeyInfo::List for the list keys ("playlist.",
    // "rds.af", "rds.oda." and others).
    int type;
    // Bounds copied into KeyInfo as they stand. channel.idrds writes its low end as -2147483648.0,
    // a double, because the integer literal 2147483648 does not fit an int.
    double min;
    double max;
    // Copied into KeyInfo::step. For several list rows it equals the number of fields defineFields
    // gives them: 6 for "rds.eon.", 13 for "rds.oda.", 2 for "rds.rttag.", and 5 for "rds.gmin.".
    double step;
    // Read as UTF-8 in fill(), because units such as "µs" are not ASCII. Keys are read as Latin-1.
    const char* unit;
    // The untranslated text. QT_TRANSLATE_NOOP only marks it for the translation tool under the
    // context "FMSettings". The actual translation happens in fill(), in whatever language is
    // installed at that moment.
    const char* help;
};

// Each key may appear only once. QMap::insert in fill() would keep the later of two equal keys,
// and the table would then hold fewer entries than kEntryCount even though the static_assert below
// still passes.
const Row kRows[] = {
    {"channel.freq", KeyInfo::Double, 76, 108, 0.05, "MHz",
     QT_TRANSLATE_NOOP("FMSettings", "channel transmission frequency")},
    {"channel.used", KeyInfo::Integer, 0, 1, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "toggle channel (on/off)")},
    {"channel.mute", KeyInfo::Integer, 0, 1, 0, "", QT_TRANSLATE_NOOP("FMSettings", "mute audio")},
    {"channel.mono", KeyInfo::Integer, 0, 1, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "channel is 1=mono or 0=stereo")},
    {"channel.gain", KeyInfo::Integer, -60, 0, 1, "dB",
     QT_TRANSLATE_NOOP("FMSettings", "channel gain 0 (full power) to -60 (noise-floor)")},
    {"channel.volm", KeyInfo::Integer, 0, 100, 0, "%",
     QT_TRANSLATE_NOOP("FMSettings", "channel audio pcm volume (linear)")},
    {"channel.devi", KeyInfo::Integer, 0, 130, 1, "kHz",
     QT_TRANSLATE_NOOP("FMSettings", "channel deviation")},
    {"channel.emph", KeyInfo::Integer, 0, 2, 0, "µs",
     QT_TRANSLATE_NOOP("FMSettings", "channel preemphasis 0=none 1=50us 2=75us")},
    {"channel.rate", KeyInfo::Integer, 32000, 48000, 0, "Hz",
     QT_TRANSLATE_NOOP("FMSettings", "channel sample rate (32000, 44100, 48000)")},
    {"channel.auto", KeyInfo::Integer, 0, 1, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "auto sample rate change on song change")},
    {"channel.aof", KeyInfo::Double, -1000, 1000, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "channel gain offset (deprecated)")},
    {"channel.att", KeyInfo::String, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "channel gain unit (deprecated)")},
    {"channel.idrds", KeyInfo::IdLink, -2147483648.0, 2147483647, 0, "rds",
     QT_TRANSLATE_NOOP("FMSettings", "channel rds source id")},
    {"channel.idaudio", KeyInfo::IdLink, 0, 2147483647, 0, "audio",
     QT_TRANSLATE_NOOP("FMSettings", "channel audio source id")},
    {"audio.type", KeyInfo::Integer, 0, 2, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "audio type 0=sinus 1=ramp 2=file")},
    {"audio.used", KeyInfo::Integer, 0, 1, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "audio source enabled/disabled")},
    {"audio.frq1", KeyInfo::Integer, 10, 22000, 0, "Hz",
     QT_TRANSLATE_NOOP("FMSettings", "first frequency for sinus/ramp")},
    {"audio.frq2", KeyInfo::Integer, 10, 22000, 0, "Hz",
     QT_TRANSLATE_NOOP("FMSettings", "second frequency for sinus/ramp")},
    {"audio.vol1", KeyInfo::Integer, 0, 100, 0, "%",
     QT_TRANSLATE_NOOP("FMSettings", "first volume for sinus/ramp")},
    {"audio.vol2", KeyInfo::Integer, 0, 100, 0, "%",
     QT_TRANSLATE_NOOP("FMSettings", "second volume for sinus/ramp")},
    {"audio.time", KeyInfo::Integer, 1, 60, 0, "s",
     QT_TRANSLATE_NOOP("FMSettings", "ramp duration")},
    {"audio.file", KeyInfo::String, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "audio file/playlist name")},
    {"audio.name", KeyInfo::String, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "audio source name")},
    {"playlist.name", KeyInfo::String, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "playlist name")},
    {"playlist.", KeyInfo::List | KeyInfo::String, 0, 0, 1, "",
     QT_TRANSLATE_NOOP("FMSettings", "playlist file")},
    {"rds.used", KeyInfo::Integer, 0, 1, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds source enabled/disabled")},
    {"rds.name", KeyInfo::String, 0, 0, 0, "", QT_TRANSLATE_NOOP("FMSettings", "rds source name")},
    {"rds.lps", KeyInfo::String, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds long program service name")},
    {"rds.ps", KeyInfo::String, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds program service name")},
    {"rds.pi", KeyInfo::Hex, 0, 65535, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds program identifier")},
    {"rds.tp", KeyInfo::Integer, 0, 1, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds traffic program bit")},
    {"rds.ta", KeyInfo::Integer, 0, 1, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds traffic announce bit")},
    {"rds.ms", KeyInfo::Integer, 0, 1, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds music speech bit")},
    {"rds.pty", KeyInfo::Integer, 0, 31, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds program type")},
    {"rds.dec", KeyInfo::Integer, 0, 15, 0, "",
     QT_TRANSLATE_NOOP("FMSettings",
                       "rds decoder bits &1:stereo &2:artificial &4:compressed &8:dynPTY")},
    {"rds.rttag.", KeyInfo::List, 0, 0, 2, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds radio text tag")},
    {"rds.rta", KeyInfo::String, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds radio text A (group 2)")},
    {"rds.rtb", KeyInfo::String, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds radio text B (group 2)")},
    {"rds.rtc", KeyInfo::String, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds enhanced radio text C")},
    {"rds.rtd", KeyInfo::String, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds enhanced radio text D")},
    {"rds.pn1", KeyInfo::String, 0, 8, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds program type name 1")},
    {"rds.pn2", KeyInfo::String, 0, 8, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds program type name 2")},
    // Any number the TMC sources can have: new sources are numbered without
    // a limit, and a load must not turn a link into one to another source.
    {"rds.tmcsi", KeyInfo::IdLink, 0, 2147483647, 0, "tmc",
     QT_TRANSLATE_NOOP("FMSettings", "rds tmc source id")},
    {"rds.tmgap", KeyInfo::Integer, 0, 1, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds tmc force gap")},
    // A group type the encoder can send RT+ in (AirLimits::odaTypesA).
    {"rds.rtgrp", KeyInfo::Integer, 5, 13, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds radio text plus ODA group")},
    {"rds.rtitm", KeyInfo::Integer, 0, 255, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds radio text plus items bits")},
    {"rds.rtbit", KeyInfo::Integer, 0, 65535, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds radio text plus message bits")},
    {"rds.boml", KeyInfo::Integer, 0, 255, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds &1=prepend BOM for LongPS")},
    {"rds.rtxt", KeyInfo::Integer, 0, 255, 0, "",
     QT_TRANSLATE_NOOP(
         "FMSettings",
         "rds &1=send radio text, &2=send enhanced radio text, &8=add RT BOM, &4=add eRT BOM (if "
         "supported by encoding), &16 toggle AB-Bit; send group 3A for &64=eRT, &128=RT+")},
    {"rds.rtxg", KeyInfo::Integer, 0, 2, 0, "",
     QT_TRANSLATE_NOOP(
         "FMSettings",
         "rds radio text sending in group 0=2A only, 1=2B only, 2=2A+2B simultaneously")},
    {"rds.ertg", KeyInfo::Integer, 5, 13, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds enhanced radio text group")},
    {"rds.ertb", KeyInfo::Integer, 0, 65535, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds enhanced radio text message bits")},
    {"rds.eaid", KeyInfo::Integer, 0, 65535, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds enhanced radio text AID (group 3)")},
    {"rds.paid", KeyInfo::Integer, 0, 65535, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds radio text plus AID (group 3)")},
    {"rds.pss", KeyInfo::Integer, 0, 255, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds PS scroll mode &8=scroll >>4+1=repeat &7=rate")},
    {"rds.afu", KeyInfo::Integer, 0, 15, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds AF bits: &1=use &2=auto &4=manual &8=A/B")},
    {"rds.af", KeyInfo::List | KeyInfo::Integer, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds automatic AF list (* 0.1 = MHz/kHz)")},
    // Negative: the head of a list of method B. The magnitude is a
    // frequency an AF code names (AirLimits).
    {"rds.afs", KeyInfo::List | KeyInfo::Integer, -16020, 16020, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds manual AF list (* 0.1 = MHz/kHz)")},
    {"rds.afr", KeyInfo::List | KeyInfo::Integer, -16020, 16020, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds regional AF list (for method B)")},
    {"rds.rpa", KeyInfo::Integer, 0, 255, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds radio text A repeat")},
    {"rds.rpb", KeyInfo::Integer, 0, 255, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds radio text B repeat")},
    {"rds.rpc", KeyInfo::Integer, 0, 255, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds radio text C repeat")},
    {"rds.rpd", KeyInfo::Integer, 0, 255, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds radio text D repeat")},
    {"rds.enc", KeyInfo::String, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds encoding for enhanced radio text")},
    {"rds.crt", KeyInfo::String, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds encoding for standard radio text (E.1)")},
    {"rds.clps", KeyInfo::String, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds encoding for LongPS (UTF-8)")},
    {"rds.enda", KeyInfo::Integer, 0, 255, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds radio text A end char")},
    {"rds.endb", KeyInfo::Integer, 0, 255, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds radio text B end char")},
    {"rds.endc", KeyInfo::Integer, 0, 255, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds radio text C end char")},
    {"rds.endd", KeyInfo::Integer, 0, 255, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds radio text D end char")},
    {"rds.endl", KeyInfo::Integer, 0, 255, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds LongPS end char")},
    // Five flags: RadioText A to D (bits 0-3) and the long PS (bit 4); the
    // reader's default 31 sets them all.
    {"rds.endx", KeyInfo::Integer, 0, 31, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds append end char to radio text A-D and LongPS")},
    {"rds.rp1", KeyInfo::Integer, 0, 255, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds program type 1 repeat")},
    {"rds.rp2", KeyInfo::Integer, 0, 255, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds program type 2 repeat")},
    // Group 4A carries the local time offset as a sign and five bits of half
    // hours (IEC 62106, group 4A block D).
    {"rds.zone", KeyInfo::Integer, -31, 31, 0, "h/2",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 4 UTC zone offset in half hours")},
    {"rds.mins", KeyInfo::Integer, -960, 960, 0, "min",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 4 minute offset")},
    {"rds.days", KeyInfo::Integer, 0, 73048, 0, "d",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 4 fix date in days since 1.3.1900")},
    {"rds.date", KeyInfo::Integer, 0, 1, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 4 use 0=date of today, 1=fix date from days")},
    {"rds.err", KeyInfo::Integer, 0, 255, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds error gen 0=invert, 1=set to 0, 2=set to 1, &128=on")},
    {"rds.ber", KeyInfo::Integer, 0, 100, 0, "%",
     QT_TRANSLATE_NOOP("FMSettings", "rds error gen bit error rate")},
    {"rds.fix", KeyInfo::Integer, 0, 255, 0, "",
     QT_TRANSLATE_NOOP(
         "FMSettings",
         "rds error gen fix 1=checkword | 2=group | 4=PI | &128=exact ber bits per group")},
    {"rds.gmin.", KeyInfo::List | KeyInfo::Integer, -685, 685, 5, "G/min",
     QT_TRANSLATE_NOOP("FMSettings", "rds rates [0=off|1=on] stream1 stream2 stream3 stream4")},
    {"rds.gmin.0", KeyInfo::List | KeyInfo::Integer, -685, 685, 5, "G/min",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 0A or 0B rates")},
    {"rds.gmin.2", KeyInfo::List | KeyInfo::Integer, -685, 685, 5, "G/min",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 2A or 2B rates")},
    {"rds.gmin.1", KeyInfo::List | KeyInfo::Integer, -685, 685, 5, "G/min",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 1A rates")},
    {"rds.gmin.3", KeyInfo::List | KeyInfo::Integer, -685, 685, 5, "G/min",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 3A rates")},
    {"rds.gmin.4", KeyInfo::List | KeyInfo::Integer, -685, 685, 5, "G/min",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 4A rates")},
    {"rds.gmin.5", KeyInfo::List | KeyInfo::Integer, -685, 685, 5, "G/min",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 5A rates")},
    {"rds.gmin.6", KeyInfo::List | KeyInfo::Integer, -685, 685, 5, "G/min",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 6A rates")},
    {"rds.gmin.7", KeyInfo::List | KeyInfo::Integer, -685, 685, 5, "G/min",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 7A rates")},
    {"rds.gmin.8", KeyInfo::List | KeyInfo::Integer, -685, 685, 5, "G/min",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 8A rates")},
    {"rds.gmin.9", KeyInfo::List | KeyInfo::Integer, -685, 685, 5, "G/min",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 9A rates")},
    {"rds.gmin.10", KeyInfo::List | KeyInfo::Integer, -685, 685, 5, "G/min",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 10A rates")},
    {"rds.gmin.11", KeyInfo::List | KeyInfo::Integer, -685, 685, 5, "G/min",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 11A rates")},
    {"rds.gmin.12", KeyInfo::List | KeyInfo::Integer, -685, 685, 5, "G/min",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 12A rates")},
    {"rds.gmin.13", KeyInfo::List | KeyInfo::Integer, -685, 685, 5, "G/min",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 13A rates")},
    {"rds.gmin.14", KeyInfo::List | KeyInfo::Integer, -685, 685, 5, "G/min",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 14A rates")},
    {"rds.gmin.15", KeyInfo::List | KeyInfo::Integer, -685, 685, 5, "G/min",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 15A rates")},
    {"rds.buc1", KeyInfo::Integer, 0, 100, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds 15B TA on burst count")},
    {"rds.buc2", KeyInfo::Integer, 0, 100, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds 15B TA off burst count")},
    {"rds.but1", KeyInfo::Integer, 0, 100, 0, "dsec",
     QT_TRANSLATE_NOOP("FMSettings", "rds 15B TA on burst time")},
    {"rds.but2", KeyInfo::Integer, 0, 100, 0, "dsec",
     QT_TRANSLATE_NOOP("FMSettings", "rds 15B TA off burst time")},
    {"rds.eoc1", KeyInfo::Integer, 0, 100, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds eon TA on burst count")},
    {"rds.eoc2", KeyInfo::Integer, 0, 100, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds eon TA off burst count")},
    {"rds.eot1", KeyInfo::Integer, 0, 100, 0, "dsec",
     QT_TRANSLATE_NOOP("FMSettings", "rds eon TA on burst time")},
    {"rds.eot2", KeyInfo::Integer, 0, 100, 0, "dsec",
     QT_TRANSLATE_NOOP("FMSettings", "rds eon TA off burst time")},
    {"rds.eon.", KeyInfo::List | KeyInfo::Hex, 0, 0, 6, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds eon channel PI PTY TP TA link")},
    {"rds.eon.ps", KeyInfo::String, 0, 8, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds eon program service name")},
    {"rds.eon.af", KeyInfo::List | KeyInfo::Integer, 876, 16020, 0, "MHz",
     QT_TRANSLATE_NOOP("FMSettings", "rds eon alternative frequencies * 10 (958 -> 95.8 MHz)")},
    {"rds.page", KeyInfo::Integer, 0, 31, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 1 radio paging (5 bits)")},
    {"rds.slow", KeyInfo::Integer, 0, 65535, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 1 slow labeling code")},
    {"rds.pin", KeyInfo::Integer, 0, 65535, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds group 1 program item number")},
    {"rds.fused", KeyInfo::Integer, 0, 1, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds play log files on/off")},
    {"rds.files", KeyInfo::List | KeyInfo::String, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "rds play log file list")},
    {"rds.oda.", KeyInfo::List | KeyInfo::Hex, 0, 0, 13, "",
     QT_TRANSLATE_NOOP("FMSettings",
                       "rds2 ODA data: A B C D cwA cwB cwC cwD G0min G1min G2min G3min active")},
    {"rds.mode", KeyInfo::Integer, 1, 127, 0, "",
     QT_TRANSLATE_NOOP("FMSettings",
                       "rds2 streams to use bitmask (use stream 0, 1 and 3: 1+2+8 = 11)")},
    {"tmc.used", KeyInfo::Integer, 0, 1, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "tmc source enabled/disabled")},
    {"tmc.name", KeyInfo::String, 0, 0, 0, "", QT_TRANSLATE_NOOP("FMSettings", "tmc source name")},
    {"tmc.flag", KeyInfo::Integer, 0, 255, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "tmc enable &1/8/16/32=variant 0/1/2/3, &2=tmcpro &4=skt")},
    {"tmc.rate", KeyInfo::Integer, 0, 255, 0, "G/min",
     QT_TRANSLATE_NOOP("FMSettings", "tmc ENCID rate (groups per minute)")},
    {"tmc.spn", KeyInfo::String, 0, 8, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "tmc service provider name")},
    {"tmc.aid", KeyInfo::Integer, 0, 65535, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "tmc AID application id (block 4, usually CD46)")},
    {"tmc.va0", KeyInfo::Integer, 0, 65535, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "tmc variant 0 data (block 3)")},
    {"tmc.va1", KeyInfo::Integer, 0, 65535, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "tmc variant 1 data (block 3)")},
    {"tmc.va2", KeyInfo::Integer, 0, 65535, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "tmc variant 2 data (block 3)")},
    {"tmc.va3", KeyInfo::Integer, 0, 65535, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "tmc variant 3 data (block 3)")},
    {"tmc.ltn", KeyInfo::Integer, 0, 63, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "tmc LTN location table number (in va0)")},
    {"tmc.sid", KeyInfo::Integer, 0, 63, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "tmc SID service identification (in va1)")},
    {"tmc.ltcc", KeyInfo::Hex, 0, 15, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "tmc location table country code (in va1)")},
    {"tmc.ltecc", KeyInfo::Hex, 0, 255, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "tmc location table extended country code (in va2)")},
    {"tmc.rpt", KeyInfo::Integer, 1, 50, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "tmc immediate group repeat")},
    {"tmc.enc", KeyInfo::Integer, 0, 31, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "tmc ENCID encryption id for TMCpro")},
    {"tmc.skt.", KeyInfo::List | KeyInfo::Hex, 0, 65535, 32, "",
     QT_TRANSLATE_NOOP("FMSettings", "tmc service key table")},
    {"tmc.", KeyInfo::List | KeyInfo::Integer, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "tmc duration extent event place send labels")},
    {"get", KeyInfo::None, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "usage: GET key (get value for key) example: GET rds.1.ps")},
    {"set", KeyInfo::None, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "usage: SET key value (set value for key)")},
    {"reg", KeyInfo::None, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings",
                       "usage: REG key (receive key change events) example: REG rds.1")},
    {"unr", KeyInfo::None, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings",
                       "usage: UNR key (unregister key, dont get change notification)")},
    {"cd", KeyInfo::None, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "usage: CD path (change directory) example: CD ..")},
    {"dir", KeyInfo::None, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings",
                       "usage: DIR path mask (list files in path) example: DIR . *.fm")},
    {"list", KeyInfo::None, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "usage: LIST path mask (same as DIR) example: LIST . *.fm")},
    {"rdslog", KeyInfo::String, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "example: SET rdslog time raw data group")},
    {"modul", KeyInfo::String, 0, 0, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "modulator state: onair (transmitting) or offline")},
    {"board.band", KeyInfo::Integer, 0, 2, 0, "",
     QT_TRANSLATE_NOOP("FMSettings", "0=EU, 1=Japan, 2=Brazil")},
    {"board.attn", KeyInfo::Integer, -31, 0, 0, "dB",
     QT_TRANSLATE_NOOP("FMSettings", "attenuate HF signal")},
    {"board.gmin", KeyInfo::None, 0, 0, 0, "",
     QT_TRANSLATE_NOOP(
         "FMSettings",
         "rds transmission rates are give in groups per mintue (old: dsec if key is not present)")},
};

// Ties the number of rows to ParameterSchema::kEntryCount. Adding or removing a row does not
// compile until that constant is changed to match.
static_assert(std::size(kRows) == ParameterSchema::kEntryCount);

// Rules narrower than the bounds of a row: what the encoder can carry.
const std::pair<const char*, int> kDomains[] = {
    {"rds.rtgrp", KeyInfo::OdaTypeA},     {"rds.ertg", KeyInfo::OdaTypeA},
    {"rds.afs", KeyInfo::AfFrequency},    {"rds.afr", KeyInfo::AfFrequency},
    {"rds.eon.af", KeyInfo::AfFrequency}, {"channel.rate", KeyInfo::SampleRate},
    {"rds.enc", KeyInfo::CodingName},     {"rds.crt", KeyInfo::CodingName},
    {"rds.clps", KeyInfo::CodingName},    {"rds.ps", KeyInfo::CrtText},
    {"rds.rta", KeyInfo::CrtText},        {"rds.rtb", KeyInfo::CrtText},
    {"rds.pn1", KeyInfo::CrtText},        {"rds.pn2", KeyInfo::CrtText},
    {"rds.eon.ps", KeyInfo::CrtText},     {"rds.rtc", KeyInfo::ErtText},
    {"rds.rtd", KeyInfo::ErtText},        {"rds.lps", KeyInfo::LongPsText},
    {"tmc.spn", KeyInfo::CrtText},
};

// Groups per minute on one stream: 1187.5 bit/s over 104 bits a group.
constexpr double kMaxRate = 685;
// The largest 16-bit word. It bounds RDS blocks, check words, PI, link and TMC location fields.
constexpr double kWord = 0xFFFF;

// Builds the rule for one field of a list key. Step, unit and help keep KeyInfo's defaults. The
// domain is AnyValue unless a narrower one is given, as block B of an ODA row has.
KeyInfo field(const char* name, int type, double min, double max, int domain = KeyInfo::AnyValue)
{
    KeyInfo info;
    info.type = type;
    info.min = min;
    info.max = max;
    info.domain = domain;
    info.name = QString::fromLatin1(name);
    return info;
}

// A 0/1 integer field, such as "on", "TP", "TA" or "active".
KeyInfo flagField(const char* name)
{
    return field(name, KeyInfo::Integer, 0, 1);
}

// An integer rate bounded by ±kMaxRate, the same -685..685 as the rds.gmin rows. Negative rates
// are accepted here just as the rows accept them.
KeyInfo rateField(const char* name)
{
    return field(name, KeyInfo::Integer, -kMaxRate, kMaxRate);
}

// "channel PI PTY TP TA link"; the channel links the row to one of the
// project's channels (0: the typed values are sent).
std::vector<KeyInfo> eonFields()
{
    // Six fields in the order "rds.eon." lists them in its help. The channel number runs from 0 to
    // 96, and PI and link take any 16-bit word.
    return {field("channel", KeyInfo::Integer, 0, 96),
            field("PI", KeyInfo::Hex, 0, kWord),
            field("PTY", KeyInfo::Integer, 0, 31),
            flagField("TP"),
            flagField("TA"),
            field("link", KeyInfo::Hex, 0, kWord)};
}

// Blocks A to D and their check words as sent (a check word above 1023 is
// computed), the rates of streams 0 to 3, the active flag.
std::vector<KeyInfo> odaFields()
{
    // Thirteen fields, in the same order as the help of "rds.oda.". Block B alone gets
    // OdaGroupWord, because its top five bits carry the group code that OdaGroupOwner::groupCode
    // reads and that decides whether the row may go on air.
    return {field("block A", KeyInfo::Hex, 0, kWord),
            field("block B", KeyInfo::Hex, 0, kWord, KeyInfo::OdaGroupWord),
            field("block C", KeyInfo::Hex, 0, kWord),
            field("block D", KeyInfo::Hex, 0, kWord),
            field("check A", KeyInfo::Hex, 0, kWord),
            field("check B", KeyInfo::Hex, 0, kWord),
            field("check C", KeyInfo::Hex, 0, kWord),
            field("check D", KeyInfo::Hex, 0, kWord),
            rateField("rate 0"),
            rateField("rate 1"),
            rateField("rate 2"),
            rateField("rate 3"),
            flagField("active")};
}

// The "on" flag first, then the rates of streams 0 to 3, as the help of "rds.gmin." gives them
// ("[0=off|1=on] stream1 stream2 stream3 stream4").
std::vector<KeyInfo> groupRateFields()
{
    return {flagField("on"), rateField("rate 0"), rateField("rate 1"), rateField("rate 2"),
            rateField("rate 3")};
}

// RT+ content types have six bits.
std::vector<KeyInfo> radioTextTagFields()
{
    // The text field has bounds 0, 0, like the string rows of kRows. It is the last field, which
    // defineFields makes repeating.
    return {field("content type", KeyInfo::Integer, 0, 63), field("text", KeyInfo::String, 0, 0)};
}

// The widths group 8A gives them (ISO 14819-1): duration 3 bits, extent
// and flags 5, event 11; send 0 no, 1 yes, 2 cancel; then any number of
// labels.
std::vector<KeyInfo> tmcMessageFields()
{
    // Six fields per TMC message. The label's upper bound puts the highest label number,
    // AirLimits::kLastTmcLabel, above the shift AirLimits::kTmcLabelShift and sets all 16 low
    // bits. Any label number up to the last, with any 16-bit value, therefore lies inside the
    // bounds, and KeyInfo::TmcLabel narrows it further.
    return {field("duration", KeyInfo::Integer, 0, 7),
            field("extent", KeyInfo::Integer, 0, 31),
            field("event", KeyInfo::Integer, 0, 2047),
            field("location", KeyInfo::Integer, 0, kWord),
            field("send", KeyInfo::Integer, 0, 2),
            field("label", KeyInfo::Integer, 0,
                  double((AirLimits::kLastTmcLabel << AirLimits::kTmcLabelShift) | 0xFFFF),
                  KeyInfo::TmcLabel)};
}

// Runs only after every row has been inserted. schema[...] inserts a default KeyInfo for a key
// that is absent, so each name used here and in kDomains must match a row of kRows exactly.
// Otherwise the table gains an entry with no type or bounds and grows past kEntryCount.
void defineFields(QMap<QString, KeyInfo>& schema)
{
    // Sets only the domain; the row's type, bounds, step and help stay as fill() set them.
    for (const auto& [key, domain] : kDomains)
        schema[QString::fromLatin1(key)].domain = domain;
    // Replaces any fields the entry had; fill() starts from a cleared table, so there are none
    // before this.
    schema[QStringLiteral("rds.eon.")].fields = eonFields();
    schema[QStringLiteral("rds.oda.")].fields = odaFields();
    // The text of a tag runs to the end of the line, blanks and all.
    KeyInfo& tags = schema[QStringLiteral("rds.rttag.")];
    tags.fields = radioTextTagFields();
    // The repeating last field is "text", which takes the rest of a tag's line.
    tags.lastFieldRepeats = true;
    KeyInfo& messages = schema[QStringLiteral("tmc.")];
    // Order per message: duration, extent, event, location, send, then the labels.
    messages.fields = tmcMessageFields();
    // Repeats "label", so a message can carry any number of labels, including none after send.
    messages.lastFieldRepeats = true;
    // Catches "rds.gmin." and rds.gmin.0 to rds.gmin.15, 17 keys in all. They are changed in place
    // through the iterator, because the key set is fixed by now.
    for (auto it = schema.begin(); it != schema.end(); ++it) {
        if (it.key().startsWith(QLatin1String("rds.gmin.")))
            it->fields = groupRateFields();
    }
}

} // namespace

namespace {

// Rebuilds the table from scratch. The clear drops every earlier change, including bounds set by
// setBandBounds() and texts translated in an earlier language.
void fill(QMap<QString, KeyInfo>& schema)
{
    schema.clear();
    for (const Row& row : kRows) {
        KeyInfo info;
        info.type = row.type;
        info.min = row.min;
        info.max = row.max;
        info.step = row.step;
        info.unit = QString::fromUtf8(row.unit);
        // Translated now, with the translators installed at this call. A later change of language
        // shows only after define().
        info.help = QCoreApplication::translate("FMSettings", row.help);
        // Key read as Latin-1; the key names of kRows are all ASCII.
        schema.insert(QString::fromLatin1(row.key), info);
    }
    // Must come after the loop, since defineFields looks up entries that the rows created.
    defineFields(schema);
}

} // namespace

// Filled at first use, so that an editor that reads its limits works
// before any store was made; a store fills it again in the language then
// installed.
QMap<QString, KeyInfo>& ParameterSchema::table()
{
    // The lambda runs once, on the first call from any thread. Every later call returns the same
    // map, which define() refills in place.
    static QMap<QString, KeyInfo> schema = [] {
        QMap<QString, KeyInfo> first;
        fill(first);
        return first;
    }();
    return schema;
}

// Clears and refills the shared table in the current language. References from rule() and
// entries() into it no longer point at live entries, and channel.freq is back to 76..108 until
// setBandBounds() runs again.
void ParameterSchema::define()
{
    fill(table());
}

// The live table itself, not a copy, so a later define() or setBandBounds() changes what the
// caller sees.
const QMap<QString, KeyInfo>& ParameterSchema::entries()
{
    return table();
}

// Exact match on the schema key; "rds.gmin" without the trailing dot is not "rds.gmin.".
bool ParameterSchema::contains(const QString& schemaKey)
{
    return table().contains(schemaKey);
}

// A copy of the entry. For an unknown key QMap::value returns a default-constructed KeyInfo, with
// no type, bounds or fields.
KeyInfo ParameterSchema::info(const QString& schemaKey)
{
    return table().value(schemaKey);
}

// Returns a reference instead of a copy. An unknown key gets kNone, a static that lives for the
// whole program. A found entry stays valid only until define() clears the table.
const KeyInfo& ParameterSchema::rule(const QString& schemaKey)
{
    // One shared empty rule, so that a reference to it can be returned for every unknown key.
    static const KeyInfo kNone;
    const auto found = table().constFind(schemaKey);
    // constFind avoids the detach that a non-const find on the shared map could cause.
    return found == table().cend() ? kNone : *found;
}

// Only min and max of channel.freq change; the step of 0.05 and the other keys stay as they are.
// If the key is absent the call does nothing.
void ParameterSchema::setBandBounds(int band)
{
    auto it = table().find(QStringLiteral("channel.freq"));
    if (it == table().end())
        return;
    // Band numbers as the help of board.band gives them: 0 EU, 1 Japan, 2 Brazil.
    switch (band) {
    case 0:
        // With band 0 the frequency 87.5 MHz is allowed, while 87.0 is now below min.
        it->min = 87.5;
        it->max = 108.0;
        break;
    case 1:
        // With band 1 the range is 76 to 95 MHz, so 100.0 is above max.
        it->min = 76.0;
        it->max = 95.0;
        break;
    // Band 2, and any other value, gets the full 76..108, the same bounds as the row of kRows.
    default:
        it->min = 76.0;
        it->max = 108.0;
        break;
    }
}
