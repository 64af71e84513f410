// An 8-bit counter with a synchronous clear and a count enable, and a carry
// out that is high while the count is at its top and counting goes on.
module counter (
    input  wire       clk,
    input  wire       clear,
    input  wire       enable,
    output reg  [7:0] count,
    output wire       carry
);
  always @(posedge clk)
    if (clear) count <= 8'd0;
    else if (enable) count <= count + 8'd1;

  assign carry = enable && (count == 8'hff);
endmodule
