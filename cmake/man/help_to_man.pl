#!/usr/bin/perl
# Writes displayctl's manual page from its own help texts, in the language the help speaks
# (LANGUAGE in the environment): the usage of "displayctl --help" as the synopsis, each
# command's "displayctl help COMMAND" (forms, options, notes) as a section of its own, and
# the exit status and notes that follow the usage.
#   help_to_man.pl DISPLAYCTL en|ru > displayctl.1
# Only core Perl: perl-base is on every Debian system.
use strict;
use warnings;

my ($program, $lang) = @ARGV;
die "usage: help_to_man.pl DISPLAYCTL en|ru\n" unless defined $lang && $lang =~ /^(en|ru)$/;

my %words = (
  en => {name => 'NAME', synopsis => 'SYNOPSIS', description => 'DESCRIPTION', commands => 'COMMANDS',
         exit => 'EXIT STATUS', notes => 'NOTES', files => 'FILES', see => 'SEE ALSO', manual => 'User Commands',
         what => 'customer displays of 1C:Enterprise tills from the command line',
         about => 'displayctl sends texts to the customer displays of a till through the driver, shows and '
           . 'checks their settings, adds, changes and removes displays as DisplayAdmin does, sets the settings '
           . 'password, finds and configures Ethernet-to-serial converters and writes firmware into a display. '
           . 'It serves a till without a desktop, and scripts.',
         settings => 'the displays: the settings.ini beside displayctl, a link to this file',
         config => 'the firmware key and the converters\' access code',
         catalogue => 'the Russian messages'},
  ru => {name => 'ИМЯ', synopsis => 'СИНТАКСИС', description => 'ОПИСАНИЕ', commands => 'КОМАНДЫ',
         exit => 'КОД ВОЗВРАТА', notes => 'ЗАМЕЧАНИЯ', files => 'ФАЙЛЫ', see => 'СМОТРИТЕ ТАКЖЕ',
         manual => 'Пользовательские команды',
         what => 'дисплеи покупателя на кассах 1С:Предприятия из командной строки',
         about => 'displayctl отправляет тексты на дисплеи покупателя кассы через драйвер, показывает и '
           . 'проверяет их настройки, добавляет, изменяет и удаляет дисплеи так же, как DisplayAdmin, задаёт '
           . 'пароль настроек, находит и настраивает преобразователи Ethernet — последовательный порт и '
           . 'записывает прошивку в дисплей. Она служит кассе без рабочего стола и сценариям.',
         settings => 'дисплеи: settings.ini рядом с displayctl — ссылка на этот файл',
         config => 'ключ файлов прошивки и код доступа преобразователей',
         catalogue => 'сообщения на русском языке'},
);
my %w = %{$words{$lang}};

sub help {
  my @args = @_;
  open(my $in, '-|', $program, @args) or die "help_to_man.pl: $program: $!\n";
  local $/;
  my $text = <$in>;
  close($in) or die "help_to_man.pl: $program @args failed\n";
  return split /\n/, $text;
}

# Text for roff: backslashes doubled, a leading dot or quote kept from acting, minus signs
# of options as \-.
sub roff {
  my ($text) = @_;
  $text =~ s/\\/\\e/g;
  $text =~ s/-/\\-/g;
  $text =~ s/^([.'])/\\&$1/;
  return $text;
}

sub indent { my ($line) = @_; $line =~ /^( *)/; return length $1 }

# The usage of a help text: [form, meaning] pairs, and the lines after it.
sub usage {
  my @lines = @_;
  shift @lines;  # the heading
  my @entries;
  # The forms start "  displayctl"; their further lines are indented deeper.
  while (@lines && ($lines[0] =~ /^  displayctl / || $lines[0] =~ /^    /)) {
    my $line = shift @lines;
    if ($line =~ /^  displayctl /) {
      my ($form, $meaning) = $line =~ /^  (\S.*?)(?: {2,}(\S.*))?$/;
      push @entries, [$form, $meaning // ''];
    } elsif ($entries[-1][1] eq '' && indent($line) == 13) {
      (my $more = $line) =~ s/^ +//;
      $entries[-1][0] .= " $more";  # a long form goes on below the words after "displayctl"
    } else {
      (my $more = $line) =~ s/^ +//;
      $entries[-1][1] .= ($entries[-1][1] eq '' ? '' : ' ') . $more;
    }
  }
  return (\@entries, @lines);
}

# Rows "  key  meaning" with their indented further lines, and paragraphs of lines at the
# margin; roff joins the lines of a row or a paragraph.
sub body {
  my @lines = @_;
  my $out = '';
  my $paragraph = 0;
  my $row = 0;
  for my $line (@lines) {
    if (indent($line) == 2 && $line =~ /^  (\S.*?)(?: {2,}(\S.*))?$/) {
      $out .= ".TP\n.B " . roff($1) . "\n" . (defined $2 ? roff($2) . "\n" : '');
      ($row, $paragraph) = (1, 0);
    } elsif ($row && $line =~ /^ +(\S.*)$/) {
      $out .= roff($1) . "\n";
    } else {
      $out .= ".PP\n" unless $paragraph;
      $out .= roff($line) . "\n";
      ($row, $paragraph) = (0, 1);
    }
  }
  return $out;
}

my @whole = help('--help');
my ($synopsis, @rest) = usage(@whole);
my ($version) = help('--version');
$version =~ s/^displayctl \(VorlanCD\) //;

print ".\\\" Made from displayctl's own help by cmake/man/help_to_man.pl.\n";
print ".TH DISPLAYCTL 1 \"\" \"VorlanCD $version\" \"$w{manual}\"\n";
print ".SH $w{name}\ndisplayctl \\- $w{what}\n";
print ".SH $w{synopsis}\n";
for my $entry (@$synopsis) {
  my ($word, $form) = $entry->[0] =~ /^(\S+) (.*)$/;
  print ".HP\n.B $word\n" . roff($form) . "\n";
}
print ".SH $w{description}\n" . roff($w{about}) . "\n";

print ".SH $w{commands}\n";
my %seen;
for my $entry (@$synopsis) {
  my ($command) = $entry->[0] =~ /^displayctl (\S+)/;
  next if $seen{$command}++;
  my ($forms, @details) = usage(help('help', $command));
  print ".SS $command\n";
  for my $form (@$forms) {
    print ".TP\n.B " . roff($form->[0]) . "\n" . roff($form->[1]) . "\n";
  }
  print body(@details);
}

# After the usage: a note, the exit status (a heading at the margin ending in ":" and its
# rows), further notes.
my @before;
while (@rest && !($rest[0] =~ /^\S.*:$/ && @rest > 1 && $rest[1] =~ /^  \S/)) { push @before, shift @rest }
shift @rest;
my @codes;
push @codes, shift @rest while @rest && $rest[0] =~ /^ /;
print ".SH $w{exit}\n" . body(@codes);
print ".SH $w{notes}\n" . body(@before, @rest);
print ".SH $w{files}\n";
print ".TP\n.I /var/lib/vorlancd/settings.ini\n" . roff($w{settings}) . "\n";
print ".TP\n.I /etc/vorlancd/DisplayAdmin.conf\n" . roff($w{config}) . "\n";
print ".TP\n.I /usr/share/locale/ru/LC_MESSAGES/displayctl.mo\n" . roff($w{catalogue}) . "\n";
print ".SH $w{see}\n.BR DisplayAdmin (1),\n.BR display\\-sim (1),\n.BR converter\\-sim (1),\n.BR onec\\-host (1)\n";
