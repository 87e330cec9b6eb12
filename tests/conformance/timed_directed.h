#pragma once
#include <string>
#include <vector>

namespace tarno::conformance {

// Directed timed cases: assembly files whose comments give what the MCS-51
// rules make of them, lines of the form
//   ;! xtal HZ
//   ;! pin CYCLE PIN LEVEL          (a line of the pins file)
//   ;! expect stop NAME | pc ADDR | cycles N | instructions N
//   ;! expect iram ADDR VALUE [MASK] | sfr ADDR VALUE [MASK]     (hexadecimal)
//   ;! expect iram ADDR range LO HI                              (decimal bounds)
// Each is assembled with sdas8051 and sdld, run in TARNO's timed mode and
// held to those values. Exit status as conformance_check's.
int runTimedDirected(const std::string& tarno, const std::string& workDir, const std::vector<std::string>& files);

}  // namespace tarno::conformance
