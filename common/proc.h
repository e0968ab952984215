// The process's surroundings: its standard descriptors and the signals that
// would otherwise cost a file or a message.
#ifndef FFTDATA_PROC_H
#define FFTDATA_PROC_H

// Call first.  Takes descriptors 0, 1 and 2 where they are closed, so that
// no data file can get one: a closed standard output or error then fails
// every write (EBADF), and a closed standard input every read.  Ignores
// SIGPIPE and SIGXFSZ, so that a reader that has gone or a file size limit
// is a write error that is reported, not a silent death.
void proc_init();

// From here on SIGINT, SIGTERM and SIGHUP are held until proc_stopped() is
// asked, so that the files can be left with whole lines.
void proc_catch();

// The signal that has arrived since proc_catch(), or 0.
int proc_stopped();

// Ends the process by the signal that arrived, as it would have ended
// without proc_catch() (status 128 + n in a shell).
[[noreturn]] void proc_die();

#endif
