// A burst radix-2 FFT core of 256 points and 16-bit words: the example
// device of the Verilator testbench (tb.cpp).  It takes a frame of 256
// complex words, one a clock while in_valid and in_ready are high, writes
// them to its memory in bit-reversed order, runs 8 decimation-in-time
// stages of 128 butterflies, one butterfly a clock, and then gives the 256
// bins in natural order, one a clock with out_valid high; then it takes
// the next frame.
//
// Its datapath, which fftref's generic options describe as
// "--twiddles=files --round=half-up --round-products=floor":
//   - twiddles from coefgen's tables (twid_real.dat: cos, twid_imag.dat:
//     -sin, 16-bit values in the upper bits of 24-bit words), read by
//     $readmemh from the folder the simulation runs in;
//   - each product t = (b x w) >> 15, the sum of the two products floored
//     (the multiplier's low bits dropped);
//   - each output (a +- t + 1) >> 1, halves up, saturated to 16 bits.
// Built with ROUND_PRODUCTS_HALF_UP defined, the products are rounded
// half up instead: the core that the testbench must catch.
module fft256 (
    input  wire               clk,
    input  wire               rst,
    input  wire               in_valid,
    output wire               in_ready,
    input  wire signed [15:0] in_re,
    input  wire signed [15:0] in_im,
    output wire               out_valid,
    output wire signed [15:0] out_re,
    output wire signed [15:0] out_im
);
    localparam LOAD = 2'd0, RUN = 2'd1, UNLOAD = 2'd2;

    reg signed [15:0] mem_re[0:255];
    reg signed [15:0] mem_im[0:255];
    reg [23:0] tw_re[0:127];
    reg [23:0] tw_im[0:127];
    initial begin
        $readmemh("twid_real.dat", tw_re);
        $readmemh("twid_imag.dat", tw_im);
    end

    reg [1:0] state;
    reg [7:0] count;  // the word loaded or unloaded, or the butterfly of the stage
    reg [2:0] stage;  // 0 ... 7: spans 2 ... 256

    // The butterfly of this clock: group and place within it, its two
    // points and its twiddle, for a span of m = 2^(stage + 1), h = m / 2.
    wire [6:0] fly = count[6:0];
    wire [7:0] h = 8'd1 << stage;
    wire [7:0] j = {1'b0, fly} & (h - 8'd1);
    wire [7:0] a_at = (({1'b0, fly} - j) << 1) + j;
    wire [7:0] b_at = a_at + h;
    wire [6:0] k = j[6:0] << (3'd7 - stage);

    wire signed [15:0] c = tw_re[k][23:8];
    wire signed [15:0] d = tw_im[k][23:8];
    wire signed [15:0] ar = mem_re[a_at];
    wire signed [15:0] ai = mem_im[a_at];
    wire signed [15:0] br = mem_re[b_at];
    wire signed [15:0] bi = mem_im[b_at];

`ifdef ROUND_PRODUCTS_HALF_UP
    localparam signed [33:0] PRODUCT_HALF = 34'sd16384;
`else
    localparam signed [33:0] PRODUCT_HALF = 34'sd0;
`endif
    wire signed [33:0] pr = $signed({{2{br[15]}}, br}) * c - $signed({{2{bi[15]}}, bi}) * d;
    wire signed [33:0] pi = $signed({{2{br[15]}}, br}) * d + $signed({{2{bi[15]}}, bi}) * c;
    wire signed [18:0] tr = 19'((pr + PRODUCT_HALF) >>> 15);
    wire signed [18:0] ti = 19'((pi + PRODUCT_HALF) >>> 15);

    // (v + 1) >> 1 saturated to 16 bits.
    function automatic signed [15:0] out_of(input signed [19:0] v);
        reg signed [19:0] s;
        begin
            s = (v + 20'sd1) >>> 1;
            if (s > 20'sd32767) out_of = 16'sh7FFF;
            else if (s < -20'sd32768) out_of = 16'sh8000;
            else out_of = s[15:0];
        end
    endfunction

    wire signed [19:0] ar20 = {{4{ar[15]}}, ar};
    wire signed [19:0] ai20 = {{4{ai[15]}}, ai};
    wire signed [19:0] tr20 = {tr[18], tr};
    wire signed [19:0] ti20 = {ti[18], ti};

    // The load's address: the word's place bit-reversed.
    wire [7:0] rev = {count[0], count[1], count[2], count[3],
                      count[4], count[5], count[6], count[7]};

    assign in_ready = state == LOAD;
    assign out_valid = state == UNLOAD;
    assign out_re = mem_re[count];
    assign out_im = mem_im[count];

    always @(posedge clk) begin
        if (rst) begin
            state <= LOAD;
            count <= 8'd0;
            stage <= 3'd0;
        end else begin
            case (state)
                LOAD:
                if (in_valid) begin
                    mem_re[rev] <= in_re;
                    mem_im[rev] <= in_im;
                    count <= count + 8'd1;
                    if (count == 8'd255) begin
                        state <= RUN;
                        count <= 8'd0;
                        stage <= 3'd0;
                    end
                end
                RUN: begin
                    mem_re[a_at] <= out_of(ar20 + tr20);
                    mem_im[a_at] <= out_of(ai20 + ti20);
                    mem_re[b_at] <= out_of(ar20 - tr20);
                    mem_im[b_at] <= out_of(ai20 - ti20);
                    if (count == 8'd127) begin
                        count <= 8'd0;
                        if (stage == 3'd7) state <= UNLOAD;
                        else stage <= stage + 3'd1;
                    end else begin
                        count <= count + 8'd1;
                    end
                end
                UNLOAD: begin
                    count <= count + 8'd1;
                    if (count == 8'd255) state <= LOAD;
                end
                default: state <= LOAD;
            endcase
        end
    end
endmodule
