#pragma once
// The .cdb SDCC 4.2 writes for this program (`sdcc -mmcs51 --debug
// --nooverlay scopes.c`), its SFR records left out: blocks beside blocks,
// blocks inside blocks, an `if` body that no record names, and `for`
// headers whose first record SDCC writes under the block around them.
//
//  1 volatile unsigned char sink;
//  2 unsigned char f(unsigned char n)
//  3 {
//  4     volatile unsigned char t = 1;       block 2, level 1
//  5     unsigned char j;
//  6     {
//  7         volatile unsigned char t = 9;   block 3, level 2
//  8         t++;
//  9         sink = t;
// 10     }
// 11     if (n) {                            block 4: no record names it
// 12         for (j = 0; j < n; j++) {       block 5, level 3
// 13             t += j;                     block 6, level 4
// 14         }
// 15     }
// 16     if (n) {
// 17         volatile unsigned char t = 3;   block 7, level 2
// 18         for (j = 0; j < n; j++) {       block 8, level 3
// 19             t += j;                     block 9, level 4
// 20         }
// 21     }
// 22     while (n--) {
// 23         volatile unsigned char u = n;   block 10, level 2
// 24         if (u == 3) {
// 25             volatile unsigned char w = 2;  block 11, level 3
// 26             sink = w;
// 27         } else {
// 28             sink = u;                   block 12, level 3
// 29         }
// 30     }
// 31     return t;
// 32 }
// 33 void main(void) { sink = f(3); while (1); }
namespace tarno::test {

inline constexpr const char* scopesCdb =
    "M:scopes\n"
    "F:G$f$0_0$0({2}DF,SC:U),C,0,0,0,0,0\n"
    "F:G$main$0_0$0({2}DF,SV:S),C,0,0,0,0,0\n"
    "S:G$sink$0_0$0({1}SC:U),E,0,0\n"
    "S:Lscopes.f$n$1_0$1({1}SC:U),R,0,0,[r7]\n"
    "S:Lscopes.f$t$1_0$2({1}SC:U),E,0,0\n"
    "S:Lscopes.f$j$1_0$2({1}SC:U),R,0,0,[r6]\n"
    "S:Lscopes.f$t$2_0$3({1}SC:U),E,0,0\n"
    "S:Lscopes.f$t$2_0$7({1}SC:U),E,0,0\n"
    "S:Lscopes.f$u$2_0$10({1}SC:U),E,0,0\n"
    "S:Lscopes.f$w$3_0$11({1}SC:U),E,0,0\n"
    "S:G$f$0_0$0({2}DF,SC:U),C,0,0\n"
    "S:G$main$0_0$0({2}DF,SV:S),C,0,0\n"
    "L:G$sink$0_0$0:8\n"
    "L:Lscopes.f$t$1_0$2:9\n"
    "L:Lscopes.f$t$2_0$3:A\n"
    "L:Lscopes.f$t$2_0$7:B\n"
    "L:Lscopes.f$u$2_0$10:C\n"
    "L:Lscopes.f$w$3_0$11:D\n"
    "L:C$scopes.c$2$0_0$2:62\n"
    "L:G$f$0$0:62\n"
    "L:C$scopes.c$4$2_0$2:64\n"
    "L:C$scopes.c$7$3_0$3:67\n"
    "L:C$scopes.c$8$2_0$3:6A\n"
    "L:C$scopes.c$9$2_0$3:6F\n"
    "L:C$scopes.c$11$1_0$2:72\n"
    "L:C$scopes.c$12$1_0$2:75\n"
    "L:C$scopes.c$13$4_0$6:7C\n"
    "L:C$scopes.c$12$3_0$5:81\n"
    "L:C$scopes.c$16$1_0$2:84\n"
    "L:C$scopes.c$17$3_0$8:87\n"
    "L:C$scopes.c$18$1_0$2:8A\n"
    "L:C$scopes.c$19$4_0$9:91\n"
    "L:C$scopes.c$18$3_0$8:96\n"
    "L:C$scopes.c$22$1_0$2:97\n"
    "L:C$scopes.c$23$3_0$10:9F\n"
    "L:C$scopes.c$24$2_0$10:A1\n"
    "L:C$scopes.c$25$4_0$11:A6\n"
    "L:C$scopes.c$26$3_0$11:A9\n"
    "L:C$scopes.c$28$3_0$12:AE\n"
    "L:C$scopes.c$31$1_0$2:B3\n"
    "L:C$scopes.c$32$1_0$2:B6\n"
    "L:XG$f$0$0:B6\n"
    "L:G$main$0$0:B7\n"
    "L:C$scopes.c$33$1_0$14:C2\n"
    "L:XG$main$0$0:C2\n";

}  // namespace tarno::test
