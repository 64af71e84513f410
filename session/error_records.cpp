/*
 * Turns one DesignError into console text whose layout depends on the error's kind. The symbol and
 * pin kinds share write_error_block, three of the output configuration kinds share
 * write_output_pin_message, and the rest are written in place by the switch. The design's header
 * and text are only read: the header for the part name, the text for the line to show.
 * run_assembler calls this once its cycle loop has been left by the exception, and flushes the
 * console afterwards.
 */
#include "session/error_records.h"

namespace {

void write_error_block(const DeviceProfile& device, Out& out, const DesignHeader& header, const DesignText& text,
                       const DesignError& error) {
  // The device chooses only which line's text is shown; the number printed below comes from
  // error.line either way, so the two can name different lines.
  int shown_line = device.error_text_from_cursor_line ? error.cursor_line : error.line;
  int shown = text.line_length[shown_line];
  // Cuts long lines only: at a width of 60, a line of 72 characters shows 60 and one of 40 shows
  // all 40.
  if (shown > device.error_text_width) shown = device.error_text_width;
  out.text(" \a")
      .next()
      .text(" ")
      .next()
      .text(" ERROR SYMBOL =  ")
      .chars(error.symbol, 8)
      .text("      IN LINE NUMBER ")
      .integer(error.line + header_line_count, 3)
      .next()
      .text(device.error_text_prefix)
      .chars(stored_line(text, shown_line), shown);
  // Unknown and misplaced symbols match neither branch, so their block ends with the line's text.
  if (error.kind == DesignErrorKind::invalid_output_pin) {
    out.next().text(" THIS PIN, NUMBER ").integer(error.pin, 2).text(" IS AN INVALID OUTPUT PIN");
  } else if (error.kind == DesignErrorKind::invalid_input_pin) {
    out.next().text(" THIS PIN NUMBER ").integer(error.pin, 2).text(" IS AN INVALID INPUT PIN");
  }
  // Completes the pin sentence begun above, so it must come before the end() that both forms
  // share.
  if (error.kind == DesignErrorKind::invalid_output_pin || error.kind == DesignErrorKind::invalid_input_pin) {
    out.text(" FOR ").chars(header.family_code, 3).chars(header.part_type, 5);
  }
  out.end();
}

// The output configuration messages: an empty line and one record naming the pin.
void write_output_pin_message(Out& out, int pin, const char* tail) {
  out.next().text(" OUTPUT PIN ").integer(pin, 2).text(tail).end();
}

}  // namespace

void write_error_records(const DeviceProfile& device, Streams& streams, const DesignHeader& header,
                         const DesignText& text, const DesignError& error) {
  Out out(streams.console_out);
  switch (error.kind) {
    case DesignErrorKind::header_incomplete: out.text(" ").next().text(" END OF FILE ON DESIGN FILE").end(); break;
    case DesignErrorKind::wrong_part_type:
      out.next()
          .text(" VQL PART TYPE ")
          .chars(header.family_code, 3)
          .chars(header.part_type, 5)
          .text(" IS INCORRECT")
          .end();
      break;
    // The wording comes from the device profile, as does the tail for used_in_feedback.
    case DesignErrorKind::short_pin_list: out.next().text(device.short_list_message).end(); break;
    case DesignErrorKind::unknown_symbol:
    case DesignErrorKind::misplaced_symbol:
    case DesignErrorKind::invalid_output_pin:
    case DesignErrorKind::invalid_input_pin: write_error_block(device, out, header, text, error); break;
    case DesignErrorKind::too_many_terms:
      out.text(" \a")
          .next()
          .text(" TOO MANY PRODUCT TERMS SPECIFIED FOR")
          .text(" THIS OUTPUT PAIR ")
          .integer(error.pin, 2)
          .next()
          .text(" ")
          .next()
          .text(" THE PRODUCT TERMS ARE  ")
          .integer(error.count, 2)
          .end();
      break;
    case DesignErrorKind::cannot_be_bypassed: write_output_pin_message(out, error.pin, " CANNOT BE BYPASED"); break;
    case DesignErrorKind::used_in_feedback:
      write_output_pin_message(out, error.pin, device.feedback_message_tail);
      break;
    case DesignErrorKind::cannot_be_registered:
      write_output_pin_message(out, error.pin, " CANNOT BE REGISTERED ");
      break;
    case DesignErrorKind::feedback_blocked:
      out.next().text(" PIN SYMBOL  ").integer(error.pin, 2).text(" IS BYPASED AND CANT HAVE").text("  FEEDBACK").end();
      break;
  }
}
