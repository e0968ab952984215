// sampgen: writes a test signal for 16-bit fixed-point FFT programs, the
// sum of up to ten cosines of equal amplitude, as one sample word a line to
// "input.dat", and its parameters to "param.dat".
#include "arith/ext.h"
#include "cli/cmdline.h"
#include "dialogue.h"
#include "files/proc.h"
#include "files/report.h"
#include "options.h"
#include "run.h"

int main(int argc, char* argv[])
{
    program = "sampgen";
    proc_init();
    x_init();
    smp_request a;
    const int rc = smp_options(argc, argv, &a);
    if (rc >= 0)
        return rc;
    if (a.dir != nullptr && !enter_dir(a.dir))
        return 1;
    if (a.form == form_dialogue && !smp_dialogue(&a))
        return 1;
    return smp_run(a);
}
