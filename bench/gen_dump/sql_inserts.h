// The rows of one table as mysqldump writes them: extended INSERT
// statements of many rows each, split where mysqldump splits them, so a
// reader meets statements of the sizes real dumps have.
#pragma once

#include <string>
#include <string_view>

#include "dump_output.h"
#include "int_types.h"

namespace gen_dump {

// Extended INSERT statements split exactly the way mysqldump splits them
// with its default net_buffer_length.
class Inserts {
 public:
  Inserts(DumpOutput &out, std::string_view table) : out_(out) {
    pat_ = "INSERT INTO `";
    pat_ += table;
    pat_ += "` VALUES ";
  }
  // `row` is the complete tuple including the parentheses.
  void row(const std::string &row) {
    u64 len = 2 + row.size();
    if (total_ + len < kNetBuffer) {
      total_ += len;
      out_.put(",");
      out_.put(row);
    } else {
      if (started_) out_.put(";\n");
      started_ = true;
      out_.put(pat_);
      out_.put(row);
      total_ = len + pat_.size() + 4;
    }
  }
  void finish() {
    if (started_) out_.put(";\n");
  }

 private:
  static constexpr u64 kNetBuffer = 1024 * 1024 - 1025;
  DumpOutput &out_;
  std::string pat_;
  u64 total_ = kNetBuffer;
  bool started_ = false;
};

}  // namespace gen_dump
