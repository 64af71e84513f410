// A traffic light controller: a state machine that keeps the highway green
// until a car waits on the farm road and the long interval has run out, with
// yellow phases timed by the short interval of an external timer.
module traffic (
    input  wire clk,
    input  wire reset,
    input  wire car,
    input  wire long_done,
    input  wire short_done,
    output wire hwy_green, hwy_yellow, hwy_red,
    output wire farm_green, farm_yellow, farm_red,
    output wire start_timer
);
  localparam HG = 2'd0, HY = 2'd1, FG = 2'd2, FY = 2'd3;
  reg [1:0] state;
  reg [1:0] next;

  always @* begin
    next = state;
    case (state)
      HG: if (car && long_done) next = HY;
      HY: if (short_done) next = FG;
      FG: if (!car || long_done) next = FY;
      FY: if (short_done) next = HG;
    endcase
  end

  always @(posedge clk)
    if (reset) state <= HG;
    else state <= next;

  assign hwy_green   = state == HG;
  assign hwy_yellow  = state == HY;
  assign hwy_red     = state == FG || state == FY;
  assign farm_green  = state == FG;
  assign farm_yellow = state == FY;
  assign farm_red    = state == HG || state == HY;
  assign start_timer = next != state;
endmodule
