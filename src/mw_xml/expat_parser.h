// One owner for an expat parser.
#pragma once

#include <expat.h>

#include <memory>

struct expat_parser_free {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using expat_parser = std::unique_ptr<XML_ParserStruct, expat_parser_free>;
