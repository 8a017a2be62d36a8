#!/usr/bin/perl
# Runs a chess engine under xboard and records how it ended.
#
#   engine_wrapper.pl STATUSFILE ENGINE [ARGS...]
#
# xboard does not notice an engine that dies mid-game (it just waits for the
# flag to fall), so the game file alone cannot tell a crash from a time loss.
# This wrapper sits between xboard and the engine: it relays xboard's lines to
# the engine's stdin (the engine writes straight to xboard), passes on SIGINT
# and SIGTERM just as xboard sends them, and when the engine ends it appends
# one line to STATUSFILE:
#
#   pid=P exit=N signal=S quit_seen=0|1 quit_late=0|1 term_seen=0|1 lines_in=K last_in=...
#
# quit_seen: "quit" reached the engine before it ended (a clean exit 0 needs
# this); quit_late: "quit" only came after the engine had already ended, which
# is fine only when xboard's SIGTERM (term_seen) is what ended it.
use strict;
use warnings;
use POSIX qw(:sys_wait_h);
use IO::Handle;

die "usage: $0 STATUSFILE ENGINE [ARGS...]\n" if @ARGV < 2;
my ($statusfile, @cmd) = @ARGV;

pipe(my $to_engine_r, my $to_engine_w) or die "pipe: $!";
my $pid = fork();
die "fork: $!" unless defined $pid;
if ($pid == 0) {
    close $to_engine_w;
    open(STDIN, '<&', $to_engine_r) or die "dup: $!";
    close $to_engine_r;
    # The engine must meet SIGINT/SIGTERM with the default disposition, as it
    # would when started by xboard directly.
    $SIG{INT} = 'DEFAULT';
    $SIG{TERM} = 'DEFAULT';
    $SIG{PIPE} = 'DEFAULT';
    exec { $cmd[0] } @cmd or do { print STDERR "exec $cmd[0]: $!\n"; POSIX::_exit(127); };
}
close $to_engine_r;
$to_engine_w->autoflush(1);

my ($quit_seen, $quit_late, $term_seen, $lines_in, $last_in) = (0, 0, 0, 0, '');
my $status;    # raw wait status once reaped
my $buf = '';
my $engine_gone = 0;

$SIG{INT}  = sub { kill 'INT', $pid if !defined $status; };
$SIG{TERM} = sub { $term_seen = 1; kill 'TERM', $pid if !defined $status; };
# A dead engine must not take the wrapper down with it while relaying.
$SIG{PIPE} = 'IGNORE';
$SIG{CHLD} = sub {
    local ($?, $!);    # must not clobber a waitpid() result in the main flow
    my $r = waitpid($pid, WNOHANG);
    $status = $? if $r == $pid;
};

sub note_line {
    my ($line) = @_;
    $lines_in++;
    $last_in = $line;
    if ($line =~ /^\s*quit\s*$/) {
        if (defined $status) { $quit_late = 1 } else { $quit_seen = 1 }
    }
}

sub finish {
    # xboard sends SIGTERM right after "quit" (unless the engine declared
    # sigterm=0); the signal can overtake the line, so look at what xboard
    # still wrote before judging the shutdown. Once "quit" has been seen there
    # is nothing to wait for: xboard kills an engine that lingers after it.
    if (defined $status && !$quit_seen) {
        my $deadline = time + 2;
        while (time < $deadline) {
            my $rin = '';
            vec($rin, fileno(STDIN), 1) = 1;
            my $n = select(my $rout = $rin, undef, undef, 0.2);
            next if $n < 0;
            last if $n == 0 && $term_seen;
            next if $n == 0;
            my $got = sysread(STDIN, my $chunk, 4096);
            next if !defined $got && $!{EINTR};
            last if !$got;
            $buf .= $chunk;
            note_line($1) while $buf =~ s/^([^\n]*\n)//;
        }
    }
    while (!defined $status) {
        my $r = waitpid($pid, 0);
        if ($r == $pid) { $status = $?; last; }
        last if $r == -1 && !$!{EINTR};
    }
    $status //= -1;
    my $exit = ($status == -1) ? -1 : WIFEXITED($status) ? WEXITSTATUS($status) : -1;
    my $sig  = ($status != -1 && WIFSIGNALED($status)) ? WTERMSIG($status) : 0;
    (my $last = $last_in) =~ s/[\r\n]+//g;
    if (open(my $fh, '>>', $statusfile)) {
        print $fh "pid=$pid exit=$exit signal=$sig quit_seen=$quit_seen quit_late=$quit_late term_seen=$term_seen lines_in=$lines_in last_in=$last\n";
        close $fh;
    }
    exit 0;
}

# Relay xboard -> engine line by line until either side goes away.
while (1) {
    last if defined $status;
    my $rin = '';
    vec($rin, fileno(STDIN), 1) = 1;
    my $n = select(my $rout = $rin, undef, undef, 0.2);
    next if $n <= 0;    # timeout or EINTR: re-check whether the engine lives
    my $got = sysread(STDIN, my $chunk, 4096);
    if (!defined $got) { next if $!{EINTR}; last; }
    last if $got == 0;  # xboard closed our stdin
    $buf .= $chunk;
    while ($buf =~ s/^([^\n]*\n)//) {
        my $line = $1;
        note_line($line);
        # Once the engine is gone, keep reading: a "quit" may still follow.
        $engine_gone = 1 if !$engine_gone && !defined syswrite($to_engine_w, $line);
    }
}
close $to_engine_w;
finish();
