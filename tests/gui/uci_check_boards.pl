#!/usr/bin/perl
# Checks our engine's own board in every game of one xboard run through polyglot.
#
#   uci_check_boards.pl --dir DIR --games N [--label LABEL]
#
# DIR holds xboard's debug log (debug.txt) and our engine's log (tmp/log.txt), which records
# every line polyglot sent it. For each game, the start position xboard set up ("setboard") and
# the moves that went between xboard and polyglot are the game as xboard played it. The last
# "position" line the engine received in that game must hold the same start and a move list
# that is the game's own up to then; the move after it must be ours (the engine's answer to
# that line), and at most one opponent move may follow, the one that ended the game.
#
# Prints one line per game and "PASS LABEL" or "FAIL LABEL: reason; ..."; exits 0 or 1.
use strict;
use warnings;
use Getopt::Long;

my ($dir, $games_wanted, $label) = ('', 0, '');
GetOptions('dir=s' => \$dir, 'games=i' => \$games_wanted, 'label=s' => \$label)
    or die "bad options\n";
die "usage: $0 --dir DIR --games N [--label LABEL]\n" unless $dir && $games_wanted;
$label ||= $dir;

my @fail;
sub fail { push @fail, $_[0]; }

# --- the games as xboard played them ------------------------------------------
# Each game starts with a "setboard"; its moves are tagged with the side that made them.
my @games;
if (open(my $dbg, '<', "$dir/debug.txt")) {
    while (my $line = <$dbg>) {
        $line =~ s/\r?\n$//;
        if ($line =~ /\d+ >first : /) {
            for my $cmd ($line =~ /\d+ >first : (.*?)(?=\s*\d+ >first : |$)/g) {
                if ($cmd =~ /^setboard\s+(.*\S)/) {
                    push @games, { fen => $1, moves => [], ours => [] };
                } elsif (@games && $cmd =~ /^(?:usermove\s+)?([a-h][1-8][a-h][1-8][qrbn]?)$/) {
                    push @{ $games[-1]{moves} }, $1;
                    push @{ $games[-1]{ours} }, 0;
                }
            }
        } elsif (@games && $line =~ /\d+ <first : move\s+(\S+)/) {
            push @{ $games[-1]{moves} }, $1;
            push @{ $games[-1]{ours} }, 1;
        }
    }
    close $dbg;
} else {
    fail('xboard debug file missing');
}

# --- what our engine was told ---------------------------------------------------
# The last "position" line of each game; a game starts with "ucinewgame", and games without a
# "position" line (xboard's "new" before the first game) have no entry.
my @positions;
if (open(my $log, '<', "$dir/tmp/log.txt")) {
    my $last;
    while (my $line = <$log>) {
        $line =~ s/[\r\n]+$//;
        $line =~ s/^\s+|\s+$//g;
        if ($line eq 'ucinewgame') {
            push @positions, $last if defined $last;
            undef $last;
        } elsif ($line =~ /^position\s/) {
            $last = $line;
        }
    }
    push @positions, $last if defined $last;
    close $log;
} else {
    fail('the engine log tmp/log.txt is missing');
}

fail(sprintf('%d game(s) set up by xboard, %d expected', scalar @games, $games_wanted))
    if @games != $games_wanted;
fail(sprintf('the engine was given %d game(s), xboard played %d', scalar @positions, scalar @games))
    if @positions != @games;

# The first four FEN fields: placement, side to move, castling rights, en passant square.
sub fen_fields { my @f = split ' ', $_[0]; return join(' ', @f[0 .. 3]); }

for my $i (0 .. $#games) {
    my $n = $i + 1;
    my $g = $games[$i];
    my $p = $positions[$i] // '';
    my ($start, $moves) = $p =~ /^position\s+(startpos|fen\s+.*?)(?:\s+moves\s+(.*))?$/;
    if (!defined $start) {
        fail("game $n: no position line for it");
        next;
    }
    my @told = defined $moves ? split(' ', $moves) : ();
    my $fen = $start eq 'startpos' ? 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'
                                   : substr($start, 4);
    my @played = @{ $g->{moves} };
    my $ok = 1;
    if (fen_fields($fen) ne fen_fields($g->{fen})) {
        fail("game $n: the engine's start \"$fen\" is not xboard's \"$g->{fen}\"");
        $ok = 0;
    }
    my $same = @told <= @played;
    for my $k (0 .. $#told) {
        $same &&= $told[$k] eq $played[$k];
    }
    my $left = @played - @told;
    if (!$same) {
        fail("game $n: the engine's moves are not the game's: \"@told\" against \"@played\"");
        $ok = 0;
    } elsif ($left < 1 || $left > 2 || !$g->{ours}[ scalar @told ]) {
        fail("game $n: the engine's last position stops $left move(s) before the game's end");
        $ok = 0;
    }
    printf "  game %d: start %s, %d moves played, the engine's last position holds %d of them%s\n",
        $n, fen_fields($g->{fen}), scalar @played, scalar @told, $ok ? '' : ' (MISMATCH)';
}

if (@fail) {
    print "FAIL $label: ", join('; ', @fail), "\n";
    exit 1;
}
print "PASS $label\n";
exit 0;
