// The words, names and fragments the wiki's titles, users, summaries and
// texts are made of: mostly plain English, with enough accented letters,
// other scripts, emoji, quotes and backslashes that a reader's escaping and
// UTF-8 handling are exercised on every page.
#pragma once

#include <cstddef>
#include <string_view>

namespace gen_dump {

// Common English words in plain ASCII with no quotes or backslashes, so text made only of these
// needs no SQL escaping.
inline constexpr std::string_view kWords[] = {
    "the",        "of",       "and",      "in",         "to",      "a",         "is",
    "was",        "for",      "on",       "as",         "with",    "by",        "that",
    "it",         "from",     "at",       "an",         "which",   "his",       "her",
    "were",       "are",      "be",       "this",       "has",     "had",       "also",
    "first",      "one",      "two",      "their",      "its",     "after",     "new",
    "who",        "other",    "they",     "been",       "more",    "city",      "river",
    "state",      "school",   "year",     "years",      "war",     "world",     "music",
    "album",      "film",     "team",     "game",       "church",  "village",   "station",
    "county",     "party",    "history",  "family",     "during",  "between",   "born",
    "known",      "released", "national", "university", "century", "called",    "people",
    "species",    "became",   "district", "including",  "under",   "football",  "population",
    "north",      "south",    "east",     "west",       "series",  "built",     "used",
    "later",      "town",     "early",    "region",     "since",   "band",      "group",
    "season",     "work",     "well",     "song",       "part",    "area",      "time",
    "government", "based",    "league",   "named",      "local",   "public",    "several",
    "system",     "large",    "small",    "number",     "many",    "most",      "over",
    "until",      "while",    "where",    "both",       "each",    "such",      "three",
    "four",       "record",   "career",   "published",  "about",   "into",      "only",
    "held",       "high",     "main",     "house",      "line",    "road",      "park",
    "island",     "valley",   "bridge",   "tower",      "castle",  "museum",    "library",
    "garden",     "lake",     "mountain", "forest",     "coast",   "harbour",   "old",
    "near",       "around",   "against",  "member",     "members", "original",  "former",
    "second",     "third",    "second",   "modern",     "ancient", "northern",  "southern",
    "major",      "minor",    "general",  "common",     "period",  "according", "following",
    "because",    "however",  "although", "without",    "within",  "along",     "across",
    "through",    "toward",   "among",    "named",
};
// Multi-byte UTF-8 entries, so byte length differs from character count. Accented Latin, Cyrillic,
// Greek and Arabic letters take two bytes each, CJK and Devanagari characters three, and the emoji
// four; e.g. café is five bytes.
inline constexpr std::string_view kIntl[] = {
    "café",     "naïve",     "Zürich",
    "über",     "façade",    "résumé",
    "Ångström", "São Paulo", "Kraków",
    "Málaga",   "Gödel",     "Dvořák",
    "Øresund",  "Straße",    "crème brûlée",
    "déjà vu",  "piñata",    "jalapeño",
    "日本語",   "東京",      "北京",
    "Москва",   "Ελλάδα",    "العربية",
    "हिन्दी",    "한국어",    "😀",
    "🎉",        "🚀",         "—",
    "–",        "€",         "±",
    "→",        "20 °C",     "½",
    "…",        "“quoted”",  "«guillemets»",
    "naïveté",
};
// Most entries hold an apostrophe, a double quote or a backslash, which SqlQuoting escapes; the
// rest bring %, & and markup-like text. The literal "\\n" is two bytes, a backslash and then n,
// and put_escaped writes it as three: \\n.
inline constexpr std::string_view kPunct[] = {
    "it's",        "don't", "O'Brien", "\"so-called\"", "rock'n'roll", "C:\\Windows",
    "back\\slash", "50%",   "&amp;",   "<br />",        "a/b",         "\"quoted\"",
    "'single'",    "x\\y",  "isn't",   "\\n",           "won't",
};
// Template names, some with pipe-separated arguments such as Convert|5|km|mi; one of them carries
// an accented letter.
inline constexpr std::string_view kTemplates[] = {
    "Citation needed",     "Main",           "See also", "Clarify", "Nowrap", "Convert|5|km|mi",
    "Lang|fr|café",        "Coord|48|N|2|E", "Reflist",  "Stub",    "Cn",     "As of|2010",
    "Sfn|Smith|2001|p=12", "Dead link",
};
// Declared with exactly 64 slots: more initializers will not compile, and fewer would leave empty
// views at the end, so an edit must keep 64 entries. The tokens mix ASCII, accented Latin,
// Cyrillic, Greek and CJK, and three carry an apostrophe or double quotes.
inline constexpr std::string_view kTitleTok[64] = {
    "Alder",    "Birch",   "Cedar",   "Zürich",  "Ember",      "Falcon",     "Granite", "Harbor",
    "Iris",     "Juniper", "Kestrel", "Lantern", "Meadow",     "Nimbus",     "O'Brien", "Pioneer",
    "Quartz",   "Raven",   "Sierra",  "Thistle", "Umber",      "Vale",       "Willow",  "Xenon",
    "Yarrow",   "Zephyr",  "Éclair",  "Öland",   "Ångström",   "Málaga",     "Kraków",  "São",
    "東京",     "北京",    "Москва",  "Αθήνα",   "Children's", "\"Quoted\"", "Atlas",   "Beacon",
    "Citadel",  "Delta",   "Echo",    "Fjord",   "Glacier",    "Horizon",    "Island",  "Jasper",
    "Keystone", "Lagoon",  "Monarch", "Nova",    "Orchid",     "Prairie",    "Quill",   "Ridge",
    "Summit",   "Tundra",  "Union",   "Vortex",  "Wharf",      "Yukon",      "Zenith",  "Meridian",
};
// The same fixed size of 64 applies here: nine rows of seven plus one. The last eight entries are
// non-English, and one of them is CJK.
inline constexpr std::string_view kCatWord[64] = {
    "stubs",     "people",   "places",   "history",   "science",  "music",        "films",
    "sports",    "rivers",   "castles",  "bridges",   "writers",  "painters",     "births",
    "deaths",    "villages", "towns",    "lakes",     "islands",  "mountains",    "museums",
    "libraries", "stations", "albums",   "songs",     "bands",    "novels",       "poems",
    "plays",     "games",    "software", "companies", "schools",  "universities", "churches",
    "buildings", "parks",    "gardens",  "forests",   "birds",    "mammals",      "fish",
    "insects",   "plants",   "minerals", "languages", "dialects", "festivals",    "holidays",
    "dishes",    "drinks",   "ships",    "aircraft",  "trains",   "roads",        "canals",
    "écrivains", "peintres", "städte",   "日本",      "musique",  "ciencia",      "artistes",
    "rétro",
};
// Also exactly 64 entries; several names use accented letters, Cyrillic, Greek or CJK, and
// O'Connor and D'Arcy carry apostrophes that SQL escaping rewrites.
inline constexpr std::string_view kUserName[64] = {
    "Alice",    "Bob",    "Carol",   "Dave",    "Eve",      "Frank",    "Grace",  "Heidi",
    "Ivan",     "Judy",   "Mallory", "Niaj",    "Olivia",   "Peggy",    "Rupert", "Sybil",
    "Trent",    "Uma",    "Victor",  "Walter",  "Xavier",   "Yvonne",   "Zoë",    "José",
    "Łukasz",   "Søren",  "Ærin",    "Chloé",   "Renée",    "Jürgen",   "Björk",  "Ñandú",
    "O'Connor", "D'Arcy", "李雷",    "山田",    "Владимир", "Δημήτρης", "Amélie", "François",
    "Bjørn",    "Åsa",    "Ioana",   "Mihai",   "Kenji",    "Aiko",     "Priya",  "Ravi",
    "Fatima",   "Omar",   "Leila",   "Nikolai", "Sven",     "Ingrid",   "Hans",   "Greta",
    "Pablo",    "Lucía",  "Mateo",   "Camila",  "Diego",    "Elena",    "Marco",  "Giulia",
};
// Section headings, all ASCII except Économie.
inline constexpr std::string_view kSections[] = {
    "History",  "Geography",       "Etymology",      "Early life",   "Career",
    "Legacy",   "Reception",       "Overview",       "Description",  "Background",
    "See also", "Further reading", "External links", "Notes",        "Économie",
    "Culture",  "Demographics",    "Transport",      "Architecture", "Awards and honours",
};

// Gives the element count of any of the arrays above at compile time, the unsized ones included;
// e.g. count_of(kTitleTok) is 64.
template <size_t N>
constexpr size_t count_of(const std::string_view (&)[N]) {
  return N;
}

}  // namespace gen_dump
