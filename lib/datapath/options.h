// The datapath's options, one table: each row the command line's option
// (its name, help, values and place in the heads of files, its value put
// into dp_options) and its value as text.  fftref's rows, dp_command and
// the plan's messages are all made from it; a new option is one row.
#ifndef FFTDATA_DATAPATH_OPTIONS_H
#define FFTDATA_DATAPATH_OPTIONS_H

#include <string>
#include <vector>

#include "cli/cmdline.h"
#include "datapath/datapath.h"

struct dp_option {
    cli_option row;  // row.to: a member of dp_options
    // The value as the command line gives it.
    std::string (*text)(const dp_options& o);
    // The kind of LIST it holds, or -1; whether dp_command names it
    // always (else where it differs from the default).
    int list;
    bool always;
};

// The rows, in the order of dp_command.
const std::vector<dp_option>& dp_option_rows();

// The options of a real-input transform (split.h), rows whose to is a
// member of split_options, in the order of fftref's help.
const std::vector<cli_option>& split_option_rows();

// The option whose row puts its value at that offset of dp_options, or
// null.
const dp_option* dp_option_at(std::size_t offset);

// What a refused LIST says (status 1 where its numbers are out of range):
// false, with "--NAME: 'TEXT' ..." in *why, where text is no LIST of the
// row's values in their ranges.
bool dp_option_check(const dp_option& d, const char* text, std::string* why);

#endif
