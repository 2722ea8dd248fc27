/*
 * Appends pieces of wiki text to a string, drawing every choice from the Rng it is handed. word()
 * and title_words() give single tokens, sentence() strings words together with inline markup, and
 * block() builds paragraphs, headings, lists, infoboxes, tables and other structures out of
 * sentences. Output depends only on the stream's state and the arguments, so the same stream
 * position always yields the same text.
 */
#include "wikitext.h"

#include "formatting.h"
#include "vocabulary.h"

namespace gen_dump {

void word(std::string &t, Rng &r) {
  // Out of 1000 draws, 930 pick from kWords, 45 from kIntl and 25 from kPunct.
  u32 d = r.below(1000);
  if (d < 930)
    t += kWords[r.below(count_of(kWords))];
  else if (d < 975)
    t += kIntl[r.below(count_of(kIntl))];
  else
    t += kPunct[r.below(count_of(kPunct))];
}

void title_words(std::string &t, Rng &r, int n) {
  for (int i = 0; i < n; ++i) {
    if (i) t += ' ';
    t += kTitleTok[r.below(64)];
  }
}

void sentence(std::string &t, Rng &r, int minw, int maxw) {
  // n is uniform in minw..maxw, so maxw must not be below minw; start marks where this sentence
  // begins, for the capitalisation at the end.
  int n = minw + static_cast<int>(r.below(static_cast<u32>(maxw - minw + 1)));
  size_t start = t.size();
  for (int i = 0; i < n; ++i) {
    if (i) t += (r.below(100) < 6) ? ", " : " ";
    u32 d = r.below(1000);
    // Out of 1000 draws: 30 bold, 30 italic, 45 links of one to three tokens, 20 piped links, 8
    // templates, 4 references and 863 plain words.
    if (d < 30) {
      t += "'''";
      word(t, r);
      t += "'''";
    } else if (d < 60) {
      t += "''";
      word(t, r);
      t += "''";
    } else if (d < 105) {
      t += "[[";
      title_words(t, r, 1 + r.below(3));
      t += "]]";
    } else if (d < 125) {
      t += "[[";
      title_words(t, r, 2);
      t += '|';
      word(t, r);
      t += "]]";
    } else if (d < 133) {
      t += "{{";
      t += kTemplates[r.below(count_of(kTemplates))];
      t += "}}";
    } else if (d < 137) {
      t += "<ref>{{cite web|url=https://example.org/";
      put_u64(t, r.below(100000));
      t += "?a=1&b=2|title=";
      title_words(t, r, 2);
      t += "|access-date=2019-05-0";
      put_u64(t, 1 + r.below(9));
      t += "}}</ref>";
    } else {
      word(t, r);
    }
  }
  // Only an ASCII lowercase first byte is raised; a sentence that opens with markup such as ''' or
  // [[ is left as it is.
  if (t.size() > start && t[start] >= 'a' && t[start] <= 'z')
    t[start] = static_cast<char>(t[start] - 32);
  t += '.';
}

void block(std::string &t, Rng &r, u32 j, std::string_view title) {
  if (j == 0) {
    // Lead paragraph with the bold title.
    t += "'''";
    // Underscores become spaces, so the lead names the page in its display form.
    for (char c : title) t += (c == '_') ? ' ' : c;
    t += "''' is a ";
    sentence(t, r, 6, 18);
    t += ' ';
    sentence(t, r, 6, 18);
    t += "\n\n";
    return;
  }
  // Out of 100: 12 headings (a fifth of them level 3), 50 paragraphs, 12 bulleted and 6 numbered
  // lists, 4 infoboxes, 4 tables, 4 code samples, 3 formulas, 2 images and 3 quotations.
  u32 kind = r.below(100);
  if (kind < 12) {
    bool sub = r.below(5) == 0;
    t += sub ? "=== " : "== ";
    if (r.below(2))
      t += kSections[r.below(count_of(kSections))];
    else
      title_words(t, r, 1 + r.below(3));
    // A heading ends with a single newline, so the next block follows it directly.
    t += sub ? " ===\n" : " ==\n";
  } else if (kind < 62) {
    int n = 2 + r.below(6);
    for (int i = 0; i < n; ++i) {
      if (i) t += ' ';
      sentence(t, r, 5, 22);
    }
    t += "\n\n";
  } else if (kind < 80) {
    const char *bullet = kind < 74 ? "* " : "# ";
    int n = 2 + r.below(5);
    for (int i = 0; i < n; ++i) {
      t += bullet;
      // One item in four repeats the marker, which makes it a second-level item.
      if (r.below(4) == 0) t += (kind < 74) ? "* " : "# ";  // nested item
      sentence(t, r, 3, 10);
      t += '\n';
    }
    t += '\n';
  } else if (kind < 84) {
    t += "{{Infobox ";
    t += kWords[r.below(count_of(kWords))];
    t += "\n| name = ";
    title_words(t, r, 2);
    t += "\n| image = ";
    t += kTitleTok[r.below(64)];
    t += ".jpg\n| established = ";
    put_u64(t, 1200 + r.below(800));
    t += "\n| motto = \"";
    sentence(t, r, 2, 5);
    t += "\"\n}}\n";
  } else if (kind < 88) {
    t += "{| class=\"wikitable sortable\"\n|-\n! Name !! Year !! Notes\n";
    int n = 2 + r.below(5);
    for (int i = 0; i < n; ++i) {
      t += "|-\n| ";
      title_words(t, r, 1 + r.below(2));
      t += " || ";
      put_u64(t, 1900 + r.below(120));
      t += " || ";
      sentence(t, r, 2, 6);
      t += '\n';
    }
    t += "|}\n\n";
  } else if (kind < 92) {
    t += "<syntaxhighlight lang=\"c\">\n#include <stdio.h>\nint main(void) {\n\tconst char *s = \"";
    word(t, r);
    t += "\\n\";\n\tif (s[0] == '\\\\') {\n\t\treturn ";
    put_u64(t, r.below(10));
    t += ";\n\t}\n\tprintf(\"%s\", s);\n\treturn 0;\n}\n</syntaxhighlight>\n\n";
  } else if (kind < 95) {
    t += "The formula <math>\\frac{";
    put_u64(t, 1 + r.below(9));
    t += "}{x^2} + \\sqrt{\\alpha_{";
    put_u64(t, r.below(9));
    t += "}}</math> gives ";
    sentence(t, r, 4, 10);
    t += "\n\n";
  } else if (kind < 97) {
    t += "[[File:";
    t += kTitleTok[r.below(64)];
    t += "_view.jpg|thumb|right|";
    sentence(t, r, 3, 8);
    t += "]]\n";
  } else {
    t += "<blockquote>“";
    sentence(t, r, 5, 15);
    t += "” — ";
    t += kUserName[r.below(64)];
    t += "</blockquote>\n\n";
  }
}

}  // namespace gen_dump
