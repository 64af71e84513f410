#pragma once
// Test vectors in a standard JEDEC file: QV with their count and one V field
// per vector ("V0001 C01XHLN...*"), one character per pin from pin 1: 0, 1 and
// X driven on an input, C a clock pulse, H, L and X expected of an output, N a
// pin that is not tested.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A standard file (STX ... ETX and its checksum) with the QV field and the V
// fields put after its other fields, before the ETX, and the transmission
// checksum made anew.
std::string with_test_vectors(std::string_view standard_file, const std::vector<std::string>& vectors);

struct VectorField {
  std::string pins;  // one character per pin, from pin 1
  int line;          // the file line on which the field begins, from 1
  size_t start;      // that line's offset in the file
};

// What is wrong with the V fields, as a kind and the facts its comment names
// (zedrax words it, cli/wording.h).
enum class VectorFieldErrorKind : uint8_t {
  count_missing,        // a QV field without a number
  number_missing,       // a V field without its vector's number
  number_out_of_order,  // numbers: {the vector's number, the number due}
  value_bad,            // text: the character
  pin_count,            // numbers: {the vector's number, the pins it holds, the device's pins}
  count_differs,        // numbers: {the QV count, the vectors the file holds}
  count_absent,         // V fields and no QV field
};

struct VectorFieldError {
  VectorFieldErrorKind kind = VectorFieldErrorKind::count_absent;
  int line = 0;  // the file line, from 1
  std::string text;
  std::vector<long> numbers;
};

struct VectorFieldsRead {
  bool ok = false;
  std::vector<VectorField> vectors;  // in the order of their numbers
  VectorFieldError error;
};

// The V fields of a file, checked against its QV count: numbered 1, 2, ... in
// order, each of `pin_count` characters of 0 1 X C H L N (blanks between them
// are passed over).
VectorFieldsRead read_test_vectors(std::string_view file, int pin_count);
