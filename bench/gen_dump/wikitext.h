// The pieces wiki texts are made of: words, link targets, sentences with
// the markup of real articles (bold, italics, links, templates, references),
// and whole blocks (a lead paragraph, a heading, a list, an infobox, a
// table, a code sample, a formula, an image, a quotation). Each draws only
// from the stream it is given, so a caller decides what a text depends on.
#pragma once

#include <string>
#include <string_view>

#include "int_types.h"
#include "random.h"

namespace gen_dump {

// One word: mostly plain English, now and then accented, in another script,
// or with quotes or backslashes.
void word(std::string &t, Rng &r);

// n title tokens separated by spaces, as a link target.
void title_words(std::string &t, Rng &r, int n);

// A sentence of minw..maxw words with inline markup, capitalised, ending
// in a full stop.
void sentence(std::string &t, Rng &r, int minw, int maxw);

// Block j of a page: block 0 is the lead paragraph, which names the page
// (title in its database form, underscores for spaces); any other is drawn
// from the kinds above.
void block(std::string &t, Rng &r, u32 j, std::string_view title);

}  // namespace gen_dump
