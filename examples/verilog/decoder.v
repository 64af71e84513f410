// An I/O address decoder: eight active-low selects from a 3-bit address,
// enabled by an active-low chip select and a read or write strobe.
module decoder (
    input  wire [2:0] addr,
    input  wire       cs_n,
    input  wire       rd_n,
    input  wire       wr_n,
    output wire [7:0] sel_n,
    output wire       busy
);
  wire active = !cs_n && (!rd_n || !wr_n);
  assign sel_n = active ? ~(8'b1 << addr) : 8'hff;
  // Busy while a write strobe goes to one of the upper four selects.
  assign busy = !cs_n && !wr_n && addr[2];
endmodule
