#include "jedec/jedec_reader.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "cli/wording.h"
#include "jedec/test_vectors.h"
#include "support/compile_session.h"
#include "support/jedec_session.h"

namespace {

const DeviceProfile& d40 = zedrax40_profile();
const DeviceProfile& d84 = zedrax84_profile();

std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

// A standard transmission: STX, `fields`, ETX and the sum of the bytes from STX to ETX.
std::string transmission(const std::string& fields) {
  std::string framed = "\x02" + fields + "\x03";
  unsigned sum = 0;
  for (unsigned char c : framed) sum += c;
  return framed + hex4(sum);
}

void expect_same_fuses(const DeviceProfile& device, const FuseMap& want, const JedecContents& got,
                       const std::string& what) {
  ASSERT_EQ(got.device, &device) << what;
  for (int row = 1; row <= device.rows; ++row) {
    for (int column = 1; column <= device.columns; ++column) {
      ASSERT_EQ(and_cell(device, got.fuses, column, row), and_cell(device, want, column, row))
          << what << " column " << column << " row " << row;
    }
    ASSERT_EQ(steering_blown(got.fuses, row, 1), steering_blown(want, row, 1)) << what << " row " << row;
    ASSERT_EQ(steering_blown(got.fuses, row, 2), steering_blown(want, row, 2)) << what << " row " << row;
  }
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (!is_output_pin(device, pin)) continue;
    EXPECT_EQ(polarity_blown(got.fuses, pin), polarity_blown(want, pin)) << what << " pin " << pin;
  }
  for (int set = 1; set <= device.output_set_count; ++set) {
    EXPECT_EQ(output_set(got.fuses, set).bypass, got.set_kinds_known && output_set(want, set).bypass)
        << what << " set " << set;
  }
  EXPECT_EQ(blown_count(got.fuses), blown_count(want)) << what;
}

// The programs' J file, after other reports in an output file and with its
// padding, or shown on the console, gives back the compiled map, security and
// whether the file holds bypass cells. A header holding "*" does not disturb it.
TEST(JedecReader, ProgramFileGivesBackTheCompiledMap) {
  struct Case {
    const DeviceProfile& device;
    std::string design;
    bool security;
  } cases[] = {
      {d40, example("DEMO.PLD"), false},
      {d40,
       design_file(
           "VQL57K09 A*B *D2240* SECURE",
           design_body(d40, "P17 = P11 * /P12 + P13 * P13\r\n/P18 = P11 * /P11\r\nP1 := P37 * /P6\r\nDESCRIPTION\r\n")),
       true},
      {d84,
       design_file("VQL93K41 SEC",
                   design_body(d84, "P14 := P1 * /P2 + P15\r\n/P29 := P84\r\nP71 = /P35 * P50\r\nDESCRIPTION\r\n")),
       true},
      {d84, design_file("VQL93K41", design_body(d84, "P56 = P1\r\nDESCRIPTION\r\n")), false},
  };
  for (const Case& c : cases) {
    for (bool to_console : {false, true}) {
      JedecSession s = jedec_session(c.device, c.design, "EOPJ", to_console);
      std::string what = std::string(c.device.part_type) + (to_console ? " console" : " file");
      ASSERT_NE(s.console.find("ENTER OPERATION CODE"), std::string::npos) << what << " did not compile:\n"
                                                                           << s.console;
      JedecRead read = read_jedec(to_console ? s.console : s.output_file, nullptr);
      ASSERT_TRUE(read.ok) << what << ": " << jedec_error_message(read.error);
      EXPECT_EQ(read.contents.form, JedecForm::program_file);
      EXPECT_EQ(read.contents.security, c.security) << what;
      EXPECT_EQ(read.contents.set_kinds_known, &c.device == &d40);
      expect_same_fuses(c.device, s.run->fuses, read.contents, what);
      std::string line1 = c.design.substr(0, c.design.find("\r\n"));
      line1.resize(79, ' ');  // the J file keeps the first 79 of the line's 80 columns
      EXPECT_EQ(read.contents.header_line, line1) << what;
    }
  }
}

// A J file cut before its four header lines is still read, without a header
// line; a standard file has none either.
TEST(JedecReader, HeaderLineOnlyWhereTheJFileHoldsIt) {
  JedecSession s = jedec_session(d40, example("DEMO.PLD"), "J", false);
  std::string cut = s.output_file.substr(s.output_file.find("*D2240*"));
  for (const std::string& bytes : {cut, "\n" + cut, transmission("*\r\nQF8466*\r\nF0*\r\n")}) {
    JedecRead read = read_jedec(bytes, nullptr);
    ASSERT_TRUE(read.ok) << jedec_error_message(read.error);
    EXPECT_EQ(read.contents.header_line, "");
  }
}

// A standard file places each fuse address where the device's file puts it: the
// AND array row by row, the polarity cells in report order, two steering cells per
// row, the bypass cells (40-pin only); unlisted fuses take the F value.
TEST(JedecReader, StandardFileFuseAddresses) {
  std::string fields40 =
      "ZEDRAX 57K09 note*\r\nQP40*\r\nQF8466*\r\nG1*\r\nF0*\r\n"
      "L0 1*\r\nL64 0 1 1*\r\n"                 // cells (1,1) and (2,2), (3,2) blown
      "L8192 1000000000001000*\r\n"             // polarity of pins 17 and 1
      "L8208 01*\r\nL8462 1*\r\nL8465 1*\r\n";  // steering cell 2 of row 1, cell 1 of row 128, bypass of set 2
  // The fuse checksum of the blown fuses: fuse n adds 2^(n mod 8) to word n / 8.
  unsigned sum = 1 + (1 << 1) + (1 << 2) + 1 + (1 << 4) + (1 << 1) + (1 << 6) + (1 << 1);
  JedecRead read = read_jedec(transmission(fields40 + "C" + hex4(sum) + "*\r\n"), nullptr);
  ASSERT_TRUE(read.ok) << jedec_error_message(read.error);
  const JedecContents& c = read.contents;
  EXPECT_EQ(c.device, &d40);
  EXPECT_EQ(c.form, JedecForm::standard_file);
  EXPECT_TRUE(c.security);
  EXPECT_TRUE(and_cell(d40, c.fuses, 1, 1));
  EXPECT_FALSE(and_cell(d40, c.fuses, 2, 1));
  EXPECT_FALSE(and_cell(d40, c.fuses, 1, 2));
  EXPECT_TRUE(and_cell(d40, c.fuses, 2, 2));
  EXPECT_TRUE(and_cell(d40, c.fuses, 3, 2));
  EXPECT_TRUE(polarity_blown(c.fuses, 17));
  EXPECT_TRUE(polarity_blown(c.fuses, 1));
  EXPECT_FALSE(polarity_blown(c.fuses, 18));
  EXPECT_FALSE(steering_blown(c.fuses, 1, 1));
  EXPECT_TRUE(steering_blown(c.fuses, 1, 2));
  EXPECT_TRUE(steering_blown(c.fuses, 128, 1));
  EXPECT_FALSE(output_set(c.fuses, 1).bypass);
  EXPECT_TRUE(output_set(c.fuses, 2).bypass);
  EXPECT_EQ(blown_count(c.fuses), 5);

  // 84-pin: the last cell of the packed array, polarity of pins 14 and 56, the last steering cell.
  std::string fields84 = "*QF33312*F0*L32767 1*L32768 10000000000000001*L33311 1*";
  read = read_jedec(transmission(fields84), nullptr);
  ASSERT_TRUE(read.ok) << jedec_error_message(read.error);
  EXPECT_EQ(read.contents.device, &d84);
  EXPECT_FALSE(read.contents.set_kinds_known);
  EXPECT_TRUE(and_cell(d84, read.contents.fuses, 128, 256));
  EXPECT_FALSE(and_cell(d84, read.contents.fuses, 127, 256));
  EXPECT_TRUE(polarity_blown(read.contents.fuses, 14));
  EXPECT_TRUE(polarity_blown(read.contents.fuses, 56));
  EXPECT_FALSE(polarity_blown(read.contents.fuses, 15));
  EXPECT_TRUE(steering_blown(read.contents.fuses, 256, 2));
  EXPECT_EQ(blown_count(read.contents.fuses), 2);

  // F1: every fuse not listed is blown.
  read = read_jedec(transmission("*QF8466*F1*L0 0*"), nullptr);
  ASSERT_TRUE(read.ok) << jedec_error_message(read.error);
  EXPECT_FALSE(and_cell(d40, read.contents.fuses, 1, 1));
  EXPECT_TRUE(and_cell(d40, read.contents.fuses, 2, 1));
  EXPECT_TRUE(output_set(read.contents.fuses, 1).bypass);
}

// Malformed files: the line of the fault and what is wrong with it.
TEST(JedecReader, MalformedFilesAreReportedWithTheirLine) {
  struct Case {
    const DeviceProfile* device;
    std::string bytes;
    int line;
    const char* message;
  } cases[] = {
      {nullptr, "no fuses here\r\n", 0, "no JEDEC transmission found"},
      {nullptr, "\x02*QF8466*\r\nF0*\r\n", 3, "the file ends before the ETX"},
      {nullptr, transmission("\r\n*QF8466*\r\nF0*\r\nL0 01x0*\r\n"), 4,
       "'x' in the L field of fuse 0 is no fuse value"},
      {nullptr, transmission("*QF8466*F0*\r\nL0 1*\r\nL0 0*"), 3, "fuse 0 is set a second time"},
      {nullptr, transmission("*L 1*"), 1, "L field without a fuse number"},
      {&d84, transmission("*\r\nQF8466*F0*"), 2,
       "QF8466 is the fuse count of the 40-pin device, not of the 84-pin device"},
      {nullptr, transmission("*QF100*F0*"), 1, "QF100 is the fuse count of neither device"},
      {nullptr, transmission("*QF18446744073709551617*F0*"), 1,
       "the number 18446744073709551617 is too large for a fuse address or count"},
      {nullptr, transmission("*F0*L99999999999 1*"), 1,
       "the number 99999999999 is too large for a fuse address or count"},
      {nullptr, transmission("*F0*L0000000040000 1*"), 1, "fuse 40000 lies beyond the last fuse of either device"},
      {nullptr, transmission("*QP84*QF8466*F0*"), 1, "QP84 does not match the 40-pin device"},
      {nullptr,
       "\x02*QF8466*F0*\x03"
       "1234",
       1, "transmission checksum 1234 does not match"},
      {nullptr, "\x02*QF8466*F0*\x03\r\n", 1, "ETX must be followed by the four hexadecimal digits"},
      {nullptr, transmission("*QF8466*F0*\r\nC0001*"), 2, "fuse checksum C0001 does not match the fuses (0000)"},
      {nullptr, transmission("*QF8466*L0 1*"), 0, "fuse 1 is set by no L field and there is no F field"},
      {&d40, transmission("*F0*L9000 1*"), 0, "fuse 9000 lies beyond the last fuse of the 40-pin device"},
      {nullptr, transmission("*F0*\r\nL40000 1*"), 2, "fuse 40000 lies beyond the last fuse of either device"},
      {nullptr, transmission("*F0*L0 1*"), 0, "cannot tell the device"},
      {nullptr, transmission("*QF8466*\r\nF0"), 2, "the field before ETX has no closing '*'"},
      {nullptr, transmission("*QF8466*F0*z*"), 1, "a field beginning with 'z' is no JEDEC field"},
      {nullptr, transmission("*G2*"), 1, "G field must be G0 or G1"},
      {nullptr, transmission("*QF8466*F0*C12*"), 1, "C field must be C and four hexadecimal digits"},
      {nullptr, transmission("no star"), 1, "the transmission holds no field"},
      // A field given twice must say the same both times.
      {nullptr, transmission("*QF33312*\r\nQF8466*F0*"), 2, "QF8466 contradicts QF33312 at line 1"},
      {nullptr, transmission("*QF8466*F0*G0*\r\n\r\nG1*"), 3, "G1 contradicts G0 at line 1"},
      {nullptr, transmission("*QF8466*QP40*\r\nQP84*F0*"), 2, "QP84 contradicts QP40 at line 1"},
      {nullptr, transmission("*QF8466*F0*\r\nF1*"), 2, "F1 contradicts F0 at line 1"},
      {nullptr, transmission("*QF8466*F0*C0000*\r\nC0A01*"), 2, "C0A01 contradicts C0000 at line 1"},
  };
  for (const Case& c : cases) {
    JedecRead read = read_jedec(c.bytes, c.device);
    EXPECT_FALSE(read.ok) << c.message;
    EXPECT_EQ(read.error.line, c.line) << c.message;
    EXPECT_NE(jedec_error_message(read.error).find(c.message), std::string::npos)
        << "want: " << c.message << "\ngot:  " << jedec_error_message(read.error);
  }
}

// A field given again with the same value says nothing new.
TEST(JedecReader, RepeatedFieldsThatAgree) {
  JedecRead read = read_jedec(transmission("*QF8466*QF8466*\r\nG1*G1*F0*F0*QP40*QP40*C0000*C0000*"), nullptr);
  ASSERT_TRUE(read.ok) << jedec_error_message(read.error);
  EXPECT_EQ(read.contents.device, &d40);
  EXPECT_TRUE(read.contents.security);
}

// The device given must fit the file; a program file of the other device is refused.
TEST(JedecReader, ForcedDeviceMustFit) {
  JedecSession s = jedec_session(d84, design_file("VQL93K41", design_body(d84, "P56 = P1\r\nDESCRIPTION\r\n")));
  JedecRead read = read_jedec(s.output_file, &d84);
  ASSERT_TRUE(read.ok) << jedec_error_message(read.error);
  read = read_jedec(s.output_file, &d40);
  EXPECT_FALSE(read.ok);
  EXPECT_NE(jedec_error_message(read.error).find("fuse 33311 lies beyond the last fuse of the 40-pin device"),
            std::string::npos)
      << jedec_error_message(read.error);
}

}  // namespace

namespace {

// V fields of a device of 4 pins: each fault at the line it stands on, worded.
TEST(VectorFields, EachFaultNamesItsLine) {
  struct Case {
    std::string file;
    int line;
    std::string message;
  } cases[] = {
      {"\x02*QV2*\r\nV0001 0101*\r\nV0002 01*\x03", 3, "V field of vector 2 holds 2 pins, the device has 4"},
      {"\x02*QV1*\r\nV0002 0101*\x03", 2, "V field of vector 2 where vector 1 is due"},
      {"\x02*QV1*\r\nV0001 01Q1*\x03", 2, "'Q' in a V field is none of 0 1 X C H L N"},
      {"\x02*QV3*\r\nV0001 0101*\x03", 1, "QV gives 3 vectors, the file holds 1"},
      {"\x02*\r\nV0001 0101*\x03", 2, "V fields without a QV field that counts them"},
      {"\x02*QVX*\x03", 1, "QV field without a number"},
      {"\x02*\r\n\r\nV*\x03", 3, "V field without a vector number"},
  };
  for (const Case& c : cases) {
    VectorFieldsRead read = read_test_vectors(c.file, 4);
    EXPECT_FALSE(read.ok) << c.message;
    EXPECT_EQ(read.error.line, c.line) << c.message;
    Diagnostic d{.kind = DiagnosticKind::vector_field_error, .facts = {.found = read.error}};
    EXPECT_EQ(diagnostic_message(d), c.message);
  }
  // Blanks between a field's pins are passed over; other fields are no V fields.
  VectorFieldsRead read = read_test_vectors("\x02*QF8*QV1*\r\nV0001 0 1 C\r\n X*\x03", 4);
  ASSERT_TRUE(read.ok);
  ASSERT_EQ(read.vectors.size(), 1u);
  EXPECT_EQ(read.vectors[0].pins, "01CX");
  EXPECT_EQ(read.vectors[0].line, 2);
}

}  // namespace
