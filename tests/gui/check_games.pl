#!/usr/bin/perl
# Judges one xboard run of our engine against another engine.
#
#   check_games.pl --dir DIR --games N --ours NAME [--label LABEL] [--positions PGN]
#                  [--fens FILE] [--startup-ms MS]
#
# DIR holds what xboard_games.sh left there: games.pgn (xboard's saved games),
# debug.txt (xboard's debug log), engine-status.txt (engine_wrapper.pl's
# record) and xboard.rc (xboard's exit status, 124 if it was timed out).
# Our engine is always xboard's first engine and plays under the PGN name NAME.
#
# PGN is the file the games started from; its [Expect "KEY"] tags name the
# special move each start position is there to bring up. Whether it came up is
# reported, not judged: the opponent's choices cannot be forced.
#
# FILE is the FEN file the games started from (xboard's -lpf): every game must
# have started from its own position of the file, sent to our engine as
# "setboard". MS bounds the time from xboard's first line to our engine to its
# first "new", which our engine delays by its feature reply (xboard waits for
# done=1).
#
# Prints one line per game and the special moves seen, then "PASS LABEL" or
# "FAIL LABEL: reason; ..." and exits 0 or 1 accordingly.
use strict;
use warnings;
use Getopt::Long;

my ($dir, $games_wanted, $ours, $label, $positions, $fens, $startup_ms) = ('', 0, '', '', '', '', 0);
GetOptions('dir=s' => \$dir, 'games=i' => \$games_wanted, 'ours=s' => \$ours,
           'label=s' => \$label, 'positions=s' => \$positions, 'fens=s' => \$fens,
           'startup-ms=i' => \$startup_ms) or die "bad options\n";
die "usage: $0 --dir DIR --games N --ours NAME [--label LABEL]\n"
    unless $dir && $games_wanted && $ours;
$label ||= $dir;

my @fail;
sub fail { push @fail, $_[0]; }

sub slurp {
    my ($f) = @_;
    open(my $fh, '<', $f) or return undef;
    local $/;
    my $s = <$fh>;
    return $s;
}

# --- xboard itself -----------------------------------------------------------
my $rc = slurp("$dir/xboard.rc");
if (!defined $rc) {
    fail('xboard exit status missing');
} else {
    $rc =~ s/\s+//g;
    fail('xboard was killed after the time limit') if $rc eq '124' || $rc eq '137';
    fail("xboard exited with status $rc") if $rc ne '0' && $rc ne '124' && $rc ne '137';
}

# --- the saved games ---------------------------------------------------------
# A game may end by mate, resignation, a draw rule, an adjudication or a flag.
# Anything else (a forfeit, a false claim, a lost engine) is a fault.
my $bad_end  = qr/forfeit|illegal|invalid|false|exited|error|disconnect|abort|xboard exit/i;
my $good_end = qr/mate|resign|stalemate|draw|repetition|50.move|insufficient|material|adjudicat|wins on time|flag fell/i;

my @games;
my $pgn = slurp("$dir/games.pgn");
if (!defined $pgn) {
    fail('no saved games (games.pgn missing)');
    $pgn = '';
}
for my $chunk (split /(?=^\[Event )/m, $pgn) {
    next unless $chunk =~ /\[Event /;
    my %tag;
    $tag{$1} = $2 while $chunk =~ /^\[(\w+)\s+"([^"]*)"\]/mg;
    (my $body = $chunk) =~ s/^\[.*\]\s*$//mg;
    my $reason = '';
    $reason = $1 if $body =~ /\{([^{}]*)\}\s*(?:1-0|0-1|1\/2-1\/2|\*)\s*$/;
    (my $plain = $body) =~ s/\{[^{}]*\}//g;
    $plain =~ s/\d+\.(?:\.\.)?//g;
    my $plies = grep { !/^(?:1-0|0-1|1\/2-1\/2|\*)$/ } split ' ', $plain;
    push @games, { white => $tag{White} // '?', black => $tag{Black} // '?',
                   result => $tag{Result} // '?', reason => $reason, plies => $plies };
}

fail(sprintf('%d game(s) saved, %d expected', scalar @games, $games_wanted))
    if @games != $games_wanted;

my $n = 0;
for my $g (@games) {
    $n++;
    my $side = $g->{white} eq $ours ? 'White' : $g->{black} eq $ours ? 'Black' : '';
    printf "  game %d: White=%s Black=%s result=%s end=\"%s\" (%d plies in the record)\n",
        $n, $g->{white}, $g->{black}, $g->{result}, $g->{reason}, $g->{plies};
    if (!$side) { fail("game $n: $ours is not a player"); next; }
    my $r = $g->{reason};
    if ($g->{result} !~ /^(1-0|0-1|1\/2-1\/2)$/) {
        fail("game $n: unfinished (result $g->{result})");
    } elsif ($r =~ $bad_end || $r !~ $good_end) {
        fail("game $n ended badly: \"$r\"");
    } elsif ($r =~ /on time|flag/i) {
        # Our engine answers in milliseconds; a flag falling on its side
        # means it stopped answering.
        my $loser = $g->{result} eq '1-0' ? 'Black' : $g->{result} eq '0-1' ? 'White' : '';
        fail("game $n: $ours lost on time (it stopped answering)") if $loser eq $side;
    }
    $g->{side} = $side;
}

# --- what went between xboard and our engine ---------------------------------
# A small board that follows the moves xboard sent to our engine and the moves
# it answered, only far enough to name en passant, promotions, castling and a
# rook taken on its corner. xboard has already checked legality.
my (%board, %virgin, @undo, $loading, $game_no, $ply, %seen, %seen_in, $cur_game);
my ($our_moves_in_game, %our_moves) = (0);

sub reset_board {
    %board = ();
    my @back = qw(r n b q k b n r);
    for my $i (0 .. 7) {
        my $f = chr(ord('a') + $i);
        $board{"${f}1"} = uc $back[$i];
        $board{"${f}2"} = 'P';
        $board{"${f}7"} = 'p';
        $board{"${f}8"} = $back[$i];
    }
    %virgin = map { $_ => 1 } qw(a1 e1 h1 a8 e8 h8);
    @undo = ();
    $ply = 0;
}

sub colour_of { my ($p) = @_; return $p =~ /[A-Z]/ ? 'White' : 'Black'; }

sub note {
    my ($key, $text) = @_;
    $seen{$key} //= [];
    push @{ $seen{$key} }, $text;
    $seen_in{"$key $cur_game"} = 1;
}

sub apply_move {
    my ($mv, $by_us) = @_;
    my ($from, $to, $promo) = $mv =~ /^([a-h][1-8])([a-h][1-8])([qrbnQRBN]?)$/ or return;
    my $piece = $board{$from} // '';
    return unless $piece;
    my $mover = colour_of($piece);
    my $victim = $board{$to} // '';
    my %snap = (board => {%board}, virgin => {%virgin});
    push @undo, \%snap;
    $ply++;
    # Moves xboard loads from the start file go before the game's "New game" line.
    $cur_game = $loading ? $game_no + 1 : $game_no;
    my $where = "game $cur_game" . ($loading ? ', loaded' : '') . ", ply $ply";

    if ($victim && $victim =~ /[rR]/ && $virgin{$to}) {
        my $king_home = colour_of($victim) eq 'White' ? 'e1' : 'e8';
        if ($virgin{$king_home}) {
            note($by_us ? 'ours_takes_corner_rook' : 'opp_takes_corner_rook', "$mv ($where)");
        }
    }
    delete $board{$from};
    if (lc $piece eq 'p' && substr($from, 0, 1) ne substr($to, 0, 1) && !$victim) {
        # A pawn moving aside onto an empty square takes en passant.
        delete $board{ substr($to, 0, 1) . substr($from, 1, 1) };
        note($by_us ? 'ours_en_passant' : 'opp_en_passant', "$mv ($where)");
    }
    if (lc $piece eq 'p' && $to =~ /[18]$/) {
        $promo ||= 'q';
        $piece = $mover eq 'White' ? uc $promo : lc $promo;
        if ($by_us) {
            note('ours_promotes', "$mv ($where)");
        } elsif (lc $promo ne 'q') {
            note('opp_underpromotes', "$mv ($where)");
        } else {
            note('opp_promotes', "$mv ($where)");
        }
    }
    if (lc $piece eq 'k' && abs(ord(substr($to, 0, 1)) - ord(substr($from, 0, 1))) == 2) {
        my $r = substr($from, 1, 1);
        my ($rf, $rt) = substr($to, 0, 1) eq 'g' ? ("h$r", "f$r") : ("a$r", "d$r");
        $board{$rt} = delete $board{$rf};
        my $kind = substr($to, 0, 1) eq 'g' ? 'short' : 'long';
        note(($by_us ? 'ours' : 'opp') . "_castles_$kind", "$mv ($where)");
    }
    $board{$to} = $piece;
    delete $virgin{$from};
    delete $virgin{$to};
}

# The board of a "setboard" FEN; castling counts as possible wherever king and
# rook stand at home, which is all the notes above need.
sub set_board {
    my ($fen) = @_;
    reset_board();
    %board = ();
    my @rows = split m{/}, (split ' ', $fen)[0];
    for my $r (0 .. 7) {
        my $file = 0;
        for my $ch (split //, $rows[$r] // '') {
            if ($ch =~ /\d/) { $file += $ch; next; }
            $board{ chr(ord('a') + $file) . (8 - $r) } = $ch;
            $file++;
        }
    }
}

sub take_back {
    my $s = pop @undo or return;
    %board = %{ $s->{board} };
    %virgin = %{ $s->{virgin} };
    $ply--;
}

reset_board();
($loading, $game_no) = (0, 0);
my @claims;
my ($engine_errors, $lost_engine) = (0, 0);
my $quit_sent = 0;
my (@setboards, $first_line_ms, $first_new_ms);
open(my $dbg, '<', "$dir/debug.txt") or do { fail('xboard debug file missing'); };
if ($dbg) {
    while (my $line = <$dbg>) {
        $line =~ s/\r?\n$//;
        $loading = 1 if $line =~ /^LoadGame\(\): on entry/;
        $loading = 0 if $line =~ /^LoadGame\(\): on exit/;
        if ($line =~ /^New game \((\d+)\)/) {
            $our_moves{$game_no} = $our_moves_in_game if $game_no;
            ($game_no, $our_moves_in_game) = ($1, 0);
        }
        $lost_engine = 1 if $line =~ /first chess program.*exited|Error writing to first|Error reading from first/i;
        # xboard writes several commands per entry and an empty command leaves
        # no line break, so entries are found anywhere in a line.
        if ($line =~ /\d+ >first : /) {
            # "usermove" and its move may come as two entries on one line.
            while ($line =~ /(\d+) >first : (.*?)(?=\s*\d+ >first : |$)/g) {
                my ($ms, $cmd) = ($1, $2);
                $first_line_ms //= $ms;
                $first_new_ms //= $ms if $cmd eq 'new';
                if    ($cmd eq 'new')    { reset_board(); }
                elsif ($cmd =~ /^setboard\s+(.*\S)/) { set_board($1); push @setboards, $1; }
                elsif ($cmd eq 'undo')   { take_back(); }
                elsif ($cmd eq 'remove') { take_back(); take_back(); }
                elsif ($cmd eq 'quit')   { $quit_sent = 1; }
                elsif ($cmd =~ /^(?:usermove\s+)?([a-h][1-8][a-h][1-8][qrbn]?)$/) { apply_move($1, 0); }
            }
        } elsif ($line =~ /\d+ <first : (.*)$/) {
            my $out = $1;
            $out =~ s/\s+$//;
            if ($out =~ /^move\s+(\S+)/) {
                apply_move($1, 1);
                $our_moves_in_game++ if $game_no && !$loading;
            } elsif ($out =~ /^illegal move/i) {
                push @claims, $out;
            } elsif ($out =~ /^Error/) {
                $engine_errors++;
            }
        }
    }
    close $dbg;
    $our_moves{$game_no} = $our_moves_in_game if $game_no;
}

# xboard only passes on moves it found legal, so our engine must never call one illegal.
fail(sprintf('%s answered "%s" to a legal move', $ours, $claims[0]) . (@claims > 1 ? sprintf(' (and %d more)', @claims - 1) : ''))
    if @claims;
fail("xboard lost contact with $ours") if $lost_engine;
fail('xboard never sent "quit"') if $dbg && !$quit_sent;
for my $g (1 .. scalar @games) {
    fail("game $g: $ours never moved") unless $our_moves{$g};
}
if ($startup_ms) {
    if (!defined $first_new_ms) {
        fail("xboard never sent \"new\" to $ours");
    } else {
        my $took = $first_new_ms - $first_line_ms;
        print "  start-up: xboard sent the first \"new\" ${took} ms after its first line\n";
        fail("start-up took $took ms, more than $startup_ms") if $took > $startup_ms;
    }
}
if ($fens) {
    my @wanted = grep { /\S/ } split /\n/, (slurp($fens) // '');
    # The position's first four fields; xboard writes its own move counters.
    my $key = sub { join ' ', (split ' ', $_[0])[0 .. 3] };
    my %in_file = map { $key->($_) => 1 } @wanted;
    my %used;
    $used{ $key->($_) }++ for @setboards;
    printf "  positions set up: %d of the file's %d, each once: %s\n", scalar(keys %used),
        scalar @wanted, (grep { $_ > 1 } values %used) ? 'no' : 'yes';
    fail(sprintf('%d games set up by "setboard", %d expected', scalar @setboards, $games_wanted))
        if @setboards != $games_wanted;
    fail('a position was set up twice') if grep { $_ > 1 } values %used;
    fail("a position not in $fens was set up") if grep { !$in_file{$_} } keys %used;
}
print "  $ours wrote $engine_errors \"Error (...)\" line(s) (xboard ignores them)\n" if $engine_errors;

my %names = (
    opp_en_passant         => 'opponent took en passant',
    ours_en_passant        => 'ours took en passant',
    opp_underpromotes      => 'opponent under-promoted',
    opp_promotes           => 'opponent promoted to a queen',
    ours_promotes          => 'ours promoted',
    ours_castles_short     => 'ours castled short',
    ours_castles_long      => 'ours castled long',
    opp_castles_short      => 'opponent castled short',
    opp_castles_long       => 'opponent castled long',
    opp_takes_corner_rook  => 'opponent took our unmoved rook on its corner (our king unmoved)',
    ours_takes_corner_rook => 'ours took an unmoved rook on its corner (its king unmoved)',
);
for my $k (sort keys %names) {
    next unless $seen{$k};
    my @v = @{ $seen{$k} };
    printf "  seen: %s: %s%s\n", $names{$k}, join(', ', @v[0 .. ($#v < 3 ? $#v : 2)]),
        @v > 3 ? sprintf(' (+%d)', @v - 3) : '';
}
if ($positions) {
    my $text = slurp($positions) // '';
    my @expect = $text =~ /^\[Expect\s+"([^"]*)"\]/mg;
    for my $i (0 .. $#expect) {
        my $g = $i + 1;
        for my $key (split /[ ,]+/, $expect[$i]) {
            printf "  case %s in game %d: %s\n", $names{$key} // $key, $g,
                $seen_in{"$key $g"} ? 'came up' : 'did NOT come up (not judged)';
        }
    }
}

# --- how our engine ended ----------------------------------------------------
my @status = grep { /\S/ } split /\n/, (slurp("$dir/engine-status.txt") // '');
if (!@status) {
    fail("no record of how $ours ended (the wrapper was killed?)");
} else {
    fail(sprintf('%d engine processes ended, 1 expected', scalar @status)) if @status != 1;
    for my $s (@status) {
        my %f = map { /^(\w+)=(.*)$/ ? ($1, $2) : () } split / /, $s;
        my $clean = ($f{exit} eq '0' && $f{quit_seen})
            # xboard sends SIGTERM right after "quit"; dying of that is a normal end.
            || ($f{signal} eq '15' && $f{term_seen} && ($f{quit_seen} || $f{quit_late}));
        my $how = $f{signal} ? "signal $f{signal}" : "exit status $f{exit}";
        my $when = ($f{quit_seen} || $f{quit_late}) ? 'after "quit"' : "before \"quit\" (last line it got: \"$f{last_in}\")";
        print "  $ours ended by $how $when\n";
        fail("$ours ended by $how $when") unless $clean;
    }
}

if (@fail) {
    print "FAIL $label: ", join('; ', @fail), "\n";
    exit 1;
}
print "PASS $label\n";
exit 0;
