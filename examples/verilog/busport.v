// A 16-bit bus port for the 84-pin device: a register written by byte lanes
// with a synchronous reset, eight active-high selects decoded from the bus
// address, and status outputs of the register's contents.
module busport (
    input  wire        clk,
    input  wire        reset,
    input  wire        we_lo,
    input  wire        we_hi,
    input  wire [15:0] d,
    input  wire        cs,
    input  wire [2:0]  addr,
    output reg  [15:0] q,
    output wire [7:0]  sel,
    output wire        zero,
    output wire        any_hi
);
  always @(posedge clk)
    if (reset) q <= 16'd0;
    else begin
      if (we_lo) q[7:0] <= d[7:0];
      if (we_hi) q[15:8] <= d[15:8];
    end

  assign sel = cs ? 8'b1 << addr : 8'b0;
  assign zero = q == 16'd0;
  // Any bit of the high byte set: eight terms as written, one inverted.
  assign any_hi = |q[15:8];
endmodule
