// The process's surroundings: its standard descriptors and the signals that
// would otherwise cost a file or a message.
#ifndef FFTDATA_PROC_H
#define FFTDATA_PROC_H

// Call first.  Takes descriptors 0, 1 and 2 where they are closed, so that
// no data file can get one: a closed standard output or error then fails
// every write (EBADF), and a closed standard input every read.  Ignores
// SIGPIPE and SIGXFSZ, so that a reader that has gone or a file size limit
// is a write error that is reported, not a silent death.  A failure that
// no code catches, in any thread (memory that cannot be had: "PROGRAM: out
// of memory"; a thread the system will not start), is reported, the
// clean-up of proc_catch done, and the program ends with the status of
// proc_fatal_status: never by an exception or an abort.
void proc_init();

// The status of such an end (default 1).
void proc_fatal_status(int status);

// From here on every signal that would end the process (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGUSR1, SIGALRM and the rest, but SIGKILL and SIGSTOP,
// which cannot be caught) first calls clean_up (which must be safe in a
// signal handler: the run's temporary files removed, a line of progress
// erased), and the clean-ups of earlier calls before it, and then ends the
// process as it would have ended (status 128 + n in a shell), whatever
// call it interrupts: none is restarted.  A signal that was ignored when
// the program started stays ignored.
void proc_catch(void (*clean_up)());

// Holds those signals (on) until they are let go (off): they are then
// delivered.  Threads started while they are held keep them held, so that
// they reach the thread that started them.
void proc_hold(bool on);

// Whether one of those signals is waiting, held.
bool proc_pending();

// The processors the program may run on (its affinity where the system
// tells it), at least 1.
int proc_processors();

#endif
