// generate_tree: writes a TPK installation of any size for timing whole runs.
//
//   generate_tree DIR RECORDS CAPTURE_LINES [--seed N] [--shape top|below|spread]
//                 [--nomsg N] [--unordered] [--repeats]
//
// DIR/HDR-SIFT.CFG            the example configuration text (FBB 7.00 columns)
// DIR/TPK/CONFIG.TPK          MYCALL VK2XYZ, home BBS VK2BBS, NOMSG and BR RXMSG lines
// DIR/TPK/LISTS/VK2BBS/       the directory that puts VK2BBS in the menu
// DIR/TPK/LISTS/VK2BBS.LST    RECORDS 80-byte header records, ascending numbers
// DIR/TPK/LISTS/VK2BBS.NUM    highest number, highest - count, 0
// DIR/TPK/LISTS/RXMSG.TPK     one 27-byte entry per record tagged for download
// DIR/TPK/LISTS/MSG_PRIV.LST  a short private-mail list, with MSG_PRIV.NUM
// DIR/TPK/CAPTURE/VK2BBS      a captured "L" listing: session lines, the first
//                             line, CAPTURE_LINES header lines newest first with
//                             paging prompts, then a second short listing that
//                             repeats the newest lines
//
// The shape of the capture (--shape):
//   top     (the default) the listing covers the top of the list's number
//           range: about half of its numbers are already in the list, the
//           other half are new above the list's highest number;
//   below   every captured number is new and below the list's lowest, as a
//           listing of a BBS whose numbers started again lower;
//   spread  half the lines are known messages from all over the list, half
//           new messages in the gaps between them, listed newest number first.
// A few new private messages (PN) for VK2XYZ are among the new ones.
//
// --nomsg N   N more "# NOMSG" values in CONFIG.TPK: calls that also send
//             messages in the list, so that cleaning removes some of its
//             headers too
// --unordered a list out of number order in places: every 997th record
//             changes place with the one before it, and every 1999th takes
//             the number of the one before it
// --repeats   a list in order that repeats numbers: the second record and
//             every 1999th take the number of the one before
//
// The list looks like one that is cleaned with 14 days on every run: plain
// headers (status 00h) date from the last 14 days (about one in a hundred is
// older and goes at the next cleaning), while the headers the user has marked
// (R, Y, tagged 04h, a few killed K) reach back 60 days before 2026-12-20.
//
// Output is a pure function of the arguments and the seed.

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "config/example_config.h"
#include "support/tpk_writers.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- randomness

uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

struct Rng {
  uint64_t state;
  explicit Rng(uint64_t seed) : state(seed) {}
  uint64_t Next() { return SplitMix(state); }
  // 0 <= value < n
  uint32_t Below(uint32_t n) { return n ? uint32_t((Next() >> 32) * n >> 32) : 0; }
  // 0 <= value < 1
  double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
  bool Chance(double p) { return Unit() < p; }
};

// A generator of its own for every message, so that a message can be made
// again from its index alone (the list record and its captured line agree).
Rng MessageRng(uint64_t seed, uint64_t index, uint64_t salt) {
  uint64_t s = seed * 0xD1B54A32D192ED03ULL ^ (index + 1) * 0x9E3779B97F4A7C15ULL ^ salt;
  SplitMix(s);
  return Rng(s);
}

// ---------------------------------------------------------------- dates

int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = int(yoe) + int(era * 400) + (m <= 2);
}

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The listing is captured on 2026-12-20 at 20:15; every time stamp is a
// count of minutes before that moment.
const int64_t kCaptureMinute = DaysFromCivil(2026, 12, 20) * 1440 + 20 * 60 + 15;

struct Stamp {
  int year;
  unsigned month, day, hour, minute;
};

Stamp StampFromAge(int64_t ageMinutes) {
  int64_t t = kCaptureMinute - ageMinutes;
  int64_t day = t >= 0 ? t / 1440 : (t - 1439) / 1440;
  int64_t inDay = t - day * 1440;
  Stamp s{};
  CivilFromDays(day, s.year, s.month, s.day);
  s.hour = unsigned(inDay / 60);
  s.minute = unsigned(inDay % 60);
  return s;
}

// ---------------------------------------------------------------- people and places

const char* const kMyCall = "VK2XYZ";
const char* const kHomeBbs = "VK2BBS";

std::vector<std::string> MakeCallPool() {
  // Fixed calls first: they are the frequent posters (the pool is drawn with a
  // bias towards its start), and VK2ABC is a tagging value of CONFIG.TPK.
  std::vector<std::string> calls = {"VK2ABC", "VK3DEF", "VK4GHI", "VK2JKL", "VK2MNO", "VK2PQR",
                                    "VK2STU", "VK3VWX", "VK5YZA", "VK2DEF", "VK7BCD", "VK6EFG",
                                    "ZL1HIJ", "VK2ZZT", "VK3AMK", "VK4WIA", "VK1NAC", "VK8MAB"};
  struct Prefix {
    const char* text;
    int weight;
  };
  const Prefix prefixes[] = {{"VK2", 40}, {"VK3", 20}, {"VK4", 10}, {"VK5", 6}, {"VK6", 5},
                             {"VK7", 4},  {"VK1", 4},  {"VK8", 2},  {"ZL1", 3}, {"ZL2", 2},
                             {"ZL3", 2},  {"ZL4", 1},  {"KH6", 1}};
  int total = 0;
  for (const Prefix& p : prefixes) total += p.weight;
  Rng rng(0x5EEDCA11ULL);
  while (calls.size() < 640) {
    int pick = int(rng.Below(uint32_t(total)));
    const char* prefix = prefixes[0].text;
    for (const Prefix& p : prefixes) {
      if (pick < p.weight) {
        prefix = p.text;
        break;
      }
      pick -= p.weight;
    }
    std::string call = prefix;
    int letters = rng.Chance(0.7) ? 3 : 2;
    for (int i = 0; i < letters; ++i) call += char('A' + rng.Below(26));
    if (call == kMyCall) continue;
    calls.push_back(call);
  }
  return calls;
}

struct Weighted {
  const char* text;
  int weight;
};

// Addressees of bulletins. SALE, 4SALE and TEST are "# NOMSG" values: they are
// never in the list (earlier runs left them out) but do turn up in listings.
const Weighted kBulletinTo[] = {
    {"ALL", 30}, {"NEWS", 8}, {"KEPS", 5}, {"DX", 8},     {"TECH", 8},   {"WX", 4},
    {"AMSAT", 3}, {"PACKET", 4}, {"HF", 3}, {"VHF", 3},   {"CONTST", 3}, {"EVENTS", 3},
    {"QST", 3},  {"IPS", 3},  {"SWL", 2},  {"HELP", 2},   {"WANTED", 3}, {"LINUX", 2}};
const Weighted kExcludedTo[] = {{"SALE", 3}, {"4SALE", 3}, {"TEST", 1}};
const Weighted kRouting[] = {{"WW", 30}, {"AUS", 20}, {"VK2", 18}, {"VKNET", 8}, {"WIA", 6},
                             {"AMSAT", 3}, {"VK3", 6}, {"OC", 4},  {"EU", 2},    {"NSW", 3}};

template <size_t N>
const char* Pick(const Weighted (&table)[N], Rng& rng) {
  int total = 0;
  for (const Weighted& w : table) total += w.weight;
  int pick = int(rng.Below(uint32_t(total)));
  for (const Weighted& w : table) {
    if (pick < w.weight) return w.text;
    pick -= w.weight;
  }
  return table[0].text;
}

const char* const kClubTitles[] = {
    "Club meeting moved to Thursday", "New members night", "Repeater linking trial",
    "Tower work party Sunday", "Hamfest car park arrangements", "Net control roster for January",
    "Broadcast notes for Sunday", "Christmas dinner bookings", "Field day plans",
    "Repeater outage report", "Lost: handheld at the hamfest", "Licence renewal reminder",
    "Foxhunt results", "Portable operation this weekend", "Emergency comms exercise",
    "Club station open day", "Raffle prize winners", "Shack clean-up working bee",
    "Antenna party on Saturday", "Beacon back on air", "Nodes map updated",
    "Looking for a sked on 40m", "Thanks for the QSO last night", "Summer field day results"};
const char* const kTechTitles[] = {
    "Measuring SWR the right way", "Home-brew 2m amplifier notes", "Solar panel charge controller",
    "Soldering station review", "Building a 6m yagi", "Ferrite chokes explained",
    "Noise bridge construction", "Battery care for portables", "Coax loss at UHF",
    "Sound card interface wiring", "Mast guying calculations", "Tuning a vertical for 80m",
    "Lightning protection basics", "Power supply ripple fix", "Crystal filter alignment",
    "KISS mode on an old TNC", "AX.25 timers for slow links", "Packet node on a small PC"};
const char* const kSaleTitles[] = {"Wanted: HF rig manual", "For sale: 2m handheld",
                                   "Wanted: 10m of low-loss coax", "Swap: valve receiver",
                                   "For sale: rotator and cable", "Wanted: 2m mobile bracket"};
const char* const kDxPrefixes[] = {"3Y0", "VP8", "FT5", "ZL9", "VK0", "E51", "T33", "KH1", "A35"};
const char* const kBands[] = {"6m", "10m", "12m", "15m", "17m", "20m"};

template <size_t N>
const char* PickOf(const char* const (&table)[N], Rng& rng) {
  return table[rng.Below(uint32_t(N))];
}

std::string MakeTitle(std::string_view to, const Stamp& when, Rng& rng) {
  char text[64];
  unsigned week = unsigned((DaysFromCivil(when.year, when.month, when.day) -
                            DaysFromCivil(when.year, 1, 1)) / 7 + 1);
  const char* mon = kMonthNames[when.month - 1];
  if (to == "NEWS") {
    switch (rng.Below(4)) {
      case 0: std::snprintf(text, sizeof text, "WIA News %u %s", when.day, mon); break;
      case 1: std::snprintf(text, sizeof text, "Re: MAIN NEWS - %uth %s", when.day, mon); break;
      case 2: std::snprintf(text, sizeof text, "News bulletin %u", 100 + rng.Below(900)); break;
      default: std::snprintf(text, sizeof text, "Weekly news digest %u", week); break;
    }
  } else if (to == "KEPS" || to == "AMSAT") {
    if (rng.Chance(0.7))
      std::snprintf(text, sizeof text, "Keplerian elements %u", 26000 + rng.Below(999));
    else
      std::snprintf(text, sizeof text, "AMSAT bulletin %u.%03u", 300 + rng.Below(60), rng.Below(1000));
  } else if (to == "DX") {
    switch (rng.Below(4)) {
      case 0: std::snprintf(text, sizeof text, "DX news week %u", week); break;
      case 1: std::snprintf(text, sizeof text, "%s DXpedition update", PickOf(kDxPrefixes, rng)); break;
      case 2: std::snprintf(text, sizeof text, "%s QSL route", PickOf(kDxPrefixes, rng)); break;
      default: std::snprintf(text, sizeof text, "Band openings on %s", PickOf(kBands, rng)); break;
    }
  } else if (to == "WX" || to == "IPS") {
    switch (rng.Below(3)) {
      case 0: std::snprintf(text, sizeof text, "Solar and geomagnetic report"); break;
      case 1: std::snprintf(text, sizeof text, "Propagation forecast %u/%u", when.day, when.month); break;
      default: std::snprintf(text, sizeof text, "Space weather summary %u %s", when.day, mon); break;
    }
  } else if (to == "TECH" || to == "HF" || to == "VHF" || to == "PACKET" || to == "LINUX" ||
             to == "HELP") {
    std::snprintf(text, sizeof text, "%s", PickOf(kTechTitles, rng));
  } else if (to == "WANTED" || to == "SALE" || to == "4SALE") {
    std::snprintf(text, sizeof text, "%s", PickOf(kSaleTitles, rng));
  } else if (to == "TEST") {
    std::snprintf(text, sizeof text, "Test please ignore %u", rng.Below(100));
  } else {
    std::snprintf(text, sizeof text, "%s", PickOf(kClubTitles, rng));
  }
  std::string title = text;
  if (rng.Chance(0.12)) title = "Re: " + title;
  if (title.size() > 35) title.resize(35);
  return title;
}

// ---------------------------------------------------------------- messages

struct Message {
  int32_t number = 0;
  char type = 'B';         // B bulletin, P private
  char flag = '$';         // the BBS's status letter
  uint8_t listStatus = 0;  // status byte of the list record (00h, 04h, R, Y, K)
  uint32_t size = 0;
  std::string to, routing, from, title;  // routing without its at-sign
  Stamp when{};
};

const std::vector<std::string>& Calls() {
  static const std::vector<std::string> calls = MakeCallPool();
  return calls;
}

const std::string& PickCall(Rng& rng) {
  const std::vector<std::string>& calls = Calls();
  double u = rng.Unit();
  return calls[size_t(u * u * double(calls.size()))];
}

uint32_t MakeSize(std::string_view to, Rng& rng) {
  if (to == "KEPS") return 3000 + rng.Below(600);
  if (rng.Chance(0.05)) return 10000 + rng.Below(140000);
  return 200 + rng.Below(rng.Chance(0.5) ? 1500 : 6000);
}

void FillBulletin(Message& m, Rng& rng, bool mayBeExcluded) {
  m.type = 'B';
  if (mayBeExcluded && rng.Chance(0.015))
    m.to = Pick(kExcludedTo, rng);
  else
    m.to = Pick(kBulletinTo, rng);
  m.routing = Pick(kRouting, rng);
  if (m.to == "AMSAT" && rng.Chance(0.6)) m.routing = "AMSAT";
  if (m.to == "NEWS" && rng.Chance(0.4)) m.routing = "WIA";
  m.from = rng.Chance(0.01) ? std::string(kMyCall) : PickCall(rng);
  m.size = MakeSize(m.to, rng);
  m.title = MakeTitle(m.to, m.when, rng);
}

void FillPrivate(Message& m, Rng& rng, char flag) {
  m.type = 'P';
  m.flag = flag;
  m.to = kMyCall;
  m.routing = kHomeBbs;
  m.from = PickCall(rng);
  m.size = 200 + rng.Below(2000);
  static const char* const kPrivateTitles[] = {
      "Re: Sked on 40m", "QSL received, thanks", "Antenna parts", "Your QSL is in the mail",
      "Re: Field day plans", "Meeting on Saturday?", "Coax for the tower", "Re: Node settings"};
  m.title = PickOf(kPrivateTitles, rng);
}

// ---------------------------------------------------------------- plan

struct Plan {
  uint64_t seed = 1;
  int64_t records = 0;          // list records
  int64_t captureLines = 0;     // header lines wanted in the capture
  int64_t oldZone = 0;          // list records 0 .. oldZone-1 are the marked old ones
  int64_t overlapZone = 0;      // list records records-overlapZone .. records-1
  int64_t distinct = 0;         // distinct captured messages
  int64_t wantKnown = 0;        // captured messages already in the list (wanted)
  int64_t newCount = 0;         // captured messages above the list's highest number
  int64_t repeats = 0;          // lines listed a second time
  std::vector<int32_t> numbers; // list numbers, then the new numbers
  double oldStep = 0, middleStep = 0;
  enum class Shape { Top, Below, Spread } shape = Shape::Top;
  int nomsg = 0;                // more NOMSG values
  bool unordered = false;
  bool repeatNumbers = false;
};

// The numbers come ascending, the list's first and the new ones last, as the
// top shape has them. The other shapes take the new messages' numbers from
// the bottom of the range or from places spread evenly through it; the list
// keeps the rest, in order.
void PlaceNewNumbers(Plan& plan) {
  if (plan.shape == Plan::Shape::Top || plan.newCount == 0) return;
  const std::vector<int32_t> all = plan.numbers;
  const size_t total = all.size(), fresh = size_t(plan.newCount);
  std::vector<bool> isNew(total, false);
  for (size_t j = 0; j < fresh; ++j)
    isNew[plan.shape == Plan::Shape::Below ? j : size_t((double(j) + 0.5) * double(total) / double(fresh))] = true;
  size_t list = 0, added = size_t(plan.records);
  for (size_t k = 0; k < total; ++k) plan.numbers[isNew[k] ? added++ : list++] = all[k];
}

// Message numbers are six digits, so the list and the new messages share
// 1 .. 999,999. Gaps between numbers stand for messages that are not in the
// list (private mail of others, messages killed on the BBS). The widest gaps
// go to the old marked headers, whose plain neighbours were cleaned away;
// when the numbers run short the old ones become denser first, then the
// middle of the list, and at last old headers share numbers (a list with more
// records than six-digit numbers cannot be strictly ascending).
void PlanNumbers(Plan& plan) {
  const double kOverlapStep = 1.3, kNewStep = 1.15;
  const double budget = 995000.0;
  const int64_t a = plan.oldZone, c = plan.overlapZone, b = plan.records - a - c;
  double fixed = double(c) * kOverlapStep + double(plan.newCount) * kNewStep;
  double rest = budget - fixed;
  double mA = 4.0, mB = 1.3;
  if (double(a) * mA + double(b) * mB > rest) {
    if (double(a) * 1.0 + double(b) * mB <= rest) {
      mA = a ? (rest - double(b) * mB) / double(a) : 0;
    } else if (double(a) + double(b) <= rest) {
      mA = 1.0;
      mB = b ? (rest - double(a)) / double(b) : 1.0;
    } else {
      mB = 1.0;
      mA = a ? (rest - double(b)) / double(a) : 0;
      if (mA < 0) mA = 0;
    }
  }
  plan.oldStep = mA;
  plan.middleStep = mB;

  Rng rng(plan.seed * 0x2545F4914F6CDD1DULL + 17);
  auto step = [&rng](double mean) {
    double whole = std::floor(mean);
    return int64_t(whole) + (rng.Chance(mean - whole) ? 1 : 0);
  };
  const int64_t total = plan.records + plan.newCount;
  std::vector<int64_t> offsets(size_t(total), 0);
  int64_t at = 0;
  for (int64_t i = 0; i < total; ++i) {
    double mean = i < a ? mA : i < a + b ? mB : i < plan.records ? kOverlapStep : kNewStep;
    if (i > 0) {
      int64_t s = step(mean);
      // The overlap and the new messages keep strictly ascending numbers.
      if (s < 1 && i >= a) s = 1;
      at += s;
    }
    offsets[size_t(i)] = at;
  }
  // Keep the familiar range near 542,885 when it fits; otherwise end as high
  // as six digits allow.
  int64_t top = std::max<int64_t>(542885, at + 1000);
  if (top > 999999) top = 999999;
  int64_t base = top - at;
  if (base < 1) {
    std::fprintf(stderr, "generate_tree: %" PRId64 " records do not fit six-digit numbers\n",
                 plan.records);
    std::exit(1);
  }
  plan.numbers.resize(size_t(total));
  for (int64_t i = 0; i < total; ++i) plan.numbers[size_t(i)] = int32_t(base + offsets[size_t(i)]);
  PlaceNewNumbers(plan);
}

// Minutes before the capture at which list record i was written. Old marked
// headers: 59.9 to 15 days; the rest: 14 to 2 days (the listing two days
// ago); new messages: 2 days to a few minutes.
int64_t ListAge(const Plan& plan, int64_t i, Rng& rng) {
  double days;
  if (i < plan.oldZone) {
    double f = plan.oldZone > 1 ? double(i) / double(plan.oldZone - 1) : 0.0;
    days = 59.9 - f * (59.9 - 15.0);
  } else {
    int64_t n = plan.records - plan.oldZone;
    double f = n > 1 ? double(i - plan.oldZone) / double(n - 1) : 1.0;
    days = 14.0 - f * 12.0;
  }
  int64_t jitter = int64_t(rng.Below(181)) - 90;
  int64_t age = int64_t(days * 1440.0) + jitter;
  return age < 1 ? 1 : age;
}

Message ListMessage(const Plan& plan, int64_t i) {
  Rng rng = MessageRng(plan.seed, uint64_t(i), 0x4C495354ULL);
  Message m;
  m.number = plan.numbers[size_t(i)];
  double u = rng.Unit();
  bool old = i < plan.oldZone;
  if (old) {
    m.listStatus = u < 0.50 ? 'R' : u < 0.85 ? 'Y' : u < 0.99 ? 0x04 : 'K';
  } else {
    m.listStatus = u < 0.900 ? 0x00 : u < 0.955 ? 'R' : u < 0.980 ? 'Y' : u < 0.998 ? 0x04 : 'K';
  }
  int64_t age = ListAge(plan, i, rng);
  // One plain header in a hundred carries an older date (forwarded late):
  // the next cleaning removes it.
  if (!old && m.listStatus == 0x00 && rng.Chance(0.01)) age = int64_t((15.2 + rng.Unit() * 2.0) * 1440.0);
  m.when = StampFromAge(age);
  FillBulletin(m, rng, false);
  m.flag = age > 3 * 1440 ? 'F' : (rng.Chance(0.5) ? 'F' : '$');
  if (m.listStatus == 'Y' && rng.Chance(0.5)) m.flag = 'Y';
  return m;
}

Message NewMessage(const Plan& plan, int64_t j, bool privateMail) {
  Rng rng = MessageRng(plan.seed, uint64_t(plan.records + j), 0x4E455721ULL);
  Message m;
  m.number = plan.numbers[size_t(plan.records + j)];
  double f = plan.newCount > 1 ? double(j) / double(plan.newCount - 1) : 1.0;
  int64_t age = int64_t((2.0 - f * 1.99) * 1440.0) + int64_t(rng.Below(61)) - 30;
  m.when = StampFromAge(age < 1 ? 1 : age);
  if (privateMail) {
    FillPrivate(m, rng, 'N');
  } else {
    FillBulletin(m, rng, true);
    m.flag = rng.Chance(0.7) ? '$' : 'F';
  }
  return m;
}

// A private message to VK2XYZ, already read, in a gap of the list's numbers:
// private mail is never in a BBS list, so the capture shows it there.
Message ReadPrivateMessage(const Plan& plan, int32_t number, const Message& next) {
  Rng rng = MessageRng(plan.seed, uint64_t(number), 0x50595959ULL);
  Message m;
  m.number = number;
  m.when = next.when;
  FillPrivate(m, rng, 'Y');
  return m;
}

// ---------------------------------------------------------------- rendering

// The fields as the list and the capture show them, formatted once into
// fixed buffers: number left-aligned and size right-aligned in six, the
// routing after its at-sign and cut to six.
struct Shown {
  char number[16], size[16], at[8];
  std::string_view Number() const { return {number, std::min<size_t>(std::strlen(number), 6)}; }
  std::string_view Size() const { return {size + std::strlen(size) - 6, 6}; }
  std::string_view At() const { return at; }

  explicit Shown(const Message& m) {
    std::snprintf(number, sizeof number, "%-6d", m.number);
    std::snprintf(size, sizeof size, "%6u", m.size);
    at[0] = '@';
    size_t n = std::min<size_t>(m.routing.size(), 6);
    std::memcpy(at + 1, m.routing.data(), n);
    at[1 + n] = '\0';
  }
};

std::string_view Cut(std::string_view text, size_t width) { return text.substr(0, width); }

// The 80-byte record that the header conversion makes from the captured line
// (the line is read as its first 80 characters, so the title keeps 31).
void RenderRecord(const Message& m, char* rec) {
  const Shown shown(m);
  char date[8];
  std::snprintf(date, sizeof date, "%02d%02u%02u", m.when.year % 100, m.when.month, m.when.day);
  support::RenderRecord({m.listStatus, shown.Number(), m.type, shown.Size(), Cut(m.to, 6), shown.At(),
                         Cut(m.from, 6), date, Cut(m.title, 31)},
                        rec);
}

// One header line as the BBS lists it: type and flag in the type column,
// MMDD/HHMM, the title cut to 40 and the line's trailing blanks dropped.
void AppendCaptureLine(const Message& m, std::string& out) {
  const Shown shown(m);
  const char typeAndFlag[2] = {m.type, m.flag};
  char date[16];
  std::snprintf(date, sizeof date, "%02u%02u/%02u%02u", m.when.month, m.when.day, m.when.hour,
                m.when.minute);
  const size_t start = out.size();
  support::AppendHeaderLine({shown.Number(), {typeAndFlag, 2}, shown.Size(), Cut(m.to, 6), shown.At(),
                             Cut(m.from, 6), date, Cut(m.title, 40)},
                            out);
  size_t length = out.size();
  while (length > start && out[length - 1] == ' ') --length;
  out.resize(length);
  out += "\r\n";
}

// ---------------------------------------------------------------- files

// The --unordered list: record i (the last of the pair) changes place with
// the one before it, or takes its number.
void Disorder(int64_t i, char* pair) {
  if (i % 997 == 996) {
    char keep[80];
    std::memcpy(keep, pair, 80);
    std::memcpy(pair, pair + 80, 80);
    std::memcpy(pair + 80, keep, 80);
  } else if (i % 1999 == 1998) {
    std::memcpy(pair + 81, pair + 1, 6);
  }
}

void WriteFile(const fs::path& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
    std::fprintf(stderr, "generate_tree: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    std::exit(1);
  }
}

void WriteText(const fs::path& path, const std::string& text) { WriteFile(path, text.data(), text.size()); }

std::string CrLfLines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

std::string NumFile(int32_t highest, int64_t count) {
  return support::NumFile(highest, int32_t(int64_t(highest) - count), 0);
}

std::string TerminalConfigText(int moreNomsg) {
  std::string more;
  // Calls from the pool past its fixed ones, so that they send messages of
  // the list but are neither MYCALL nor a tagging value.
  for (int k = 0; k < moreNomsg; ++k) more += "# NOMSG " + Calls()[size_t(18 + 7 * k) % Calls().size()] + "\r\n";
  std::string text = CrLfLines({
      "# CONFIG.TPK - TPK set-up for station VK2XYZ",
      "#",
      "MYCALL VK2XYZ",
      "#",
      "PORT 1",
      "BAUD 9600",
      "TNC KISS",
      "PACLEN 128",
      "MAXFRAME 4",
      "#",
      "MAIN C:\\TPK\\",
      "LISTS C:\\TPK\\LISTS\\",
      "CAPTURE C:\\TPK\\CAPTURE\\",
      "#",
      "# BBS entries: the count first, then one line per BBS; the first is home.",
      "FE 1",
      "FE VK2BBS",
      "#",
      "# Headers left out of the lists",
      "# NOMSG SALE",
      "# NOMSG 4SALE",
      "# NOMSG TEST",
  });
  text += more;
  text += CrLfLines({
      "#",
      "# Bulletins tagged for download",
      "BR RXMSG TO NEWS",
      "BR RXMSG TO KEPS",
      "BR RXMSG BBS WIA",
      "BR RXMSG FROM VK2ABC",
      "#",
      "BEACON 30 ID",
      "BTEXT VK2XYZ TPK station, mail via VK2BBS",
  });
  return text;
}

void AppendTagEntry(std::string& out, int32_t number, uint32_t recordNumber) {
  support::AppendTagEntry(out, 0, "VK2BBS", "VK2BBS", number, int32_t(recordNumber));
}

// A few private messages read earlier, from several BBSs.
void WritePrivateList(const fs::path& lists, const Plan& plan) {
  Rng rng(plan.seed * 0x9E3779B97F4A7C15ULL + 99);
  std::string records;
  int32_t last = 0;
  const char* const bbss[] = {"VK2BBS", "VK3BBS", "VK2RC"};
  for (int k = 0; k < 8; ++k) {
    Message m;
    FillPrivate(m, rng, 'Y');
    m.routing = bbss[rng.Below(3)];
    m.number = int32_t(100000 + rng.Below(800000));
    m.when = StampFromAge(int64_t((50 - k * 5) * 1440 + rng.Below(1440)));
    m.listStatus = k == 3 ? '+' : rng.Chance(0.5) ? 'P' : 'Y';
    char rec[80];
    RenderRecord(m, rec);
    records.append(rec, 80);
    last = m.number;
  }
  WriteFile(lists / "MSG_PRIV.LST", records.data(), records.size());
  WriteText(lists / "MSG_PRIV.NUM", NumFile(last, 8));
}

int64_t ParseCount(const char* text, const char* what) {
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  if (errno || !end || *end || v < 0) {
    std::fprintf(stderr, "generate_tree: %s must be a count, not '%s'\n", what, text);
    std::exit(2);
  }
  return v;
}

void Usage() {
  std::fprintf(stderr,
               "usage: generate_tree DIR RECORDS CAPTURE_LINES [--seed N] [--shape top|below|spread]\n"
               "                     [--nomsg N] [--unordered] [--repeats]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> positional;
  Plan plan;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--seed" && i + 1 < argc) {
      plan.seed = uint64_t(ParseCount(argv[++i], "the seed"));
    } else if (arg.rfind("--seed=", 0) == 0) {
      plan.seed = uint64_t(ParseCount(argv[i] + 7, "the seed"));
    } else if (arg == "--shape" && i + 1 < argc) {
      std::string_view shape = argv[++i];
      if (shape == "top") plan.shape = Plan::Shape::Top;
      else if (shape == "below") plan.shape = Plan::Shape::Below;
      else if (shape == "spread") plan.shape = Plan::Shape::Spread;
      else Usage();
    } else if (arg == "--nomsg" && i + 1 < argc) {
      plan.nomsg = int(std::min<int64_t>(ParseCount(argv[++i], "the NOMSG count"), 200));
    } else if (arg == "--unordered") {
      plan.unordered = true;
    } else if (arg == "--repeats") {
      plan.repeatNumbers = true;
    } else if (arg == "-h" || arg == "--help") {
      Usage();
    } else if (!arg.empty() && arg[0] == '-') {
      Usage();
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.size() != 3) Usage();
  const fs::path dir = positional[0];
  plan.records = ParseCount(positional[1], "RECORDS");
  plan.captureLines = ParseCount(positional[2], "CAPTURE_LINES");
  if (plan.records > 5000000 || plan.captureLines > 900000) {
    std::fprintf(stderr, "generate_tree: at most 5,000,000 records and 900,000 capture lines\n");
    return 2;
  }

  // Shape of the capture: 2% of the lines are a second listing of the newest
  // ones; of the distinct messages half are known, half new.
  plan.repeats = plan.captureLines >= 2 ? std::max<int64_t>(1, plan.captureLines / 50) : 0;
  plan.distinct = plan.captureLines - plan.repeats;
  plan.wantKnown = plan.shape == Plan::Shape::Below ? 0 : std::min<int64_t>(plan.distinct / 2, plan.records * 9 / 10);
  plan.newCount = plan.distinct - plan.wantKnown;
  plan.overlapZone = plan.shape == Plan::Shape::Top ? std::min<int64_t>(plan.records, plan.wantKnown + plan.wantKnown / 8) : 0;
  plan.oldZone = std::min<int64_t>(plan.records - plan.overlapZone, plan.records * 15 / 100);
  PlanNumbers(plan);

  std::error_code ec;
  const fs::path tpk = dir / "TPK", lists = tpk / "LISTS", capture = tpk / "CAPTURE";
  fs::create_directories(lists / "VK2BBS", ec);
  fs::create_directories(capture, ec);
  if (!fs::is_directory(lists / "VK2BBS") || !fs::is_directory(capture)) {
    std::fprintf(stderr, "generate_tree: cannot make the directories under %s\n", dir.c_str());
    return 1;
  }

  WriteText(dir / "HDR-SIFT.CFG", ExampleConfigText());
  WriteText(tpk / "CONFIG.TPK", TerminalConfigText(plan.nomsg));

  // The list, its tag entries and its number file.
  std::string tags;
  int64_t tagged = 0, killed = 0, plain = 0;
  {
    FILE* f = std::fopen((lists / "VK2BBS.LST").c_str(), "wb");
    if (!f) {
      std::fprintf(stderr, "generate_tree: cannot write VK2BBS.LST\n");
      return 1;
    }
    static char buffer[80 * 8192];
    size_t used = 0;
    for (int64_t i = 0; i < plan.records; ++i) {
      Message m = ListMessage(plan, i);
      RenderRecord(m, buffer + used);
      used += 80;
      if (plan.unordered && used >= 160) Disorder(i, buffer + used - 160);
      if (plan.repeatNumbers && used >= 160 && (i == 1 || i % 1999 == 1998)) std::memcpy(buffer + used - 79, buffer + used - 159, 6);
      if (m.listStatus == 0x04) {
        AppendTagEntry(tags, m.number, uint32_t(i + 1));
        ++tagged;
      }
      killed += m.listStatus == 'K';
      plain += m.listStatus == 0x00;
      if (used == sizeof buffer) {
        if (std::fwrite(buffer, 1, used, f) != used) return 1;
        used = 0;
      }
    }
    if ((used && std::fwrite(buffer, 1, used, f) != used) || std::fclose(f) != 0) {
      std::fprintf(stderr, "generate_tree: cannot write VK2BBS.LST\n");
      return 1;
    }
  }
  const int32_t listTop = plan.records ? plan.numbers[size_t(plan.records - 1)] : 0;
  WriteText(lists / "VK2BBS.NUM", NumFile(listTop, plan.records));
  // TPK keeps no empty tag file.
  if (!tags.empty())
    WriteText(lists / "RXMSG.TPK", tags);
  else
    fs::remove(lists / "RXMSG.TPK", ec);
  WritePrivateList(lists, plan);

  // The capture: newest first.
  std::vector<Message> listing;
  listing.reserve(size_t(plan.distinct + 16));
  const int64_t privateCount =
      plan.newCount >= 8 ? std::clamp<int64_t>(plan.newCount / 500, 2, 40) : 0;
  int64_t privateEvery = privateCount ? std::max<int64_t>(1, plan.newCount / privateCount) : 0;
  int64_t newPrivate = 0;
  for (int64_t j = plan.newCount - 1; j >= 0; --j) {
    bool isPrivate = privateEvery && (j % privateEvery) == privateEvery / 2 && newPrivate < privateCount;
    newPrivate += isPrivate;
    listing.push_back(NewMessage(plan, j, isPrivate));
  }
  int64_t known = 0, readPrivate = 0;
  const int64_t stride =
      plan.shape == Plan::Shape::Spread && plan.wantKnown > 0 ? std::max<int64_t>(1, plan.records / plan.wantKnown) : 1;
  for (int64_t i = plan.records - 1; i >= 0 && known + readPrivate < plan.wantKnown; i -= stride) {
    Message m = ListMessage(plan, i);
    if (m.listStatus == 'K') continue;  // killed on the BBS too: not listed
    listing.push_back(m);
    ++known;
    // A gap below this number: now and then a private message read before.
    if (i > 0 && plan.numbers[size_t(i - 1)] < m.number - 1) {
      Rng rng = MessageRng(plan.seed, uint64_t(m.number), 0x47415021ULL);
      if (rng.Chance(0.08) && known + readPrivate < plan.wantKnown) {
        listing.push_back(ReadPrivateMessage(plan, m.number - 1, m));
        ++readPrivate;
      }
    }
  }
  // A listing is newest number first; the top shape's already is.
  if (plan.shape != Plan::Shape::Top)
    std::stable_sort(listing.begin(), listing.end(),
                     [](const Message& x, const Message& y) { return x.number > y.number; });

  std::string text;
  text.reserve(size_t(plan.captureLines + 64) * 84);
  char line[160];
  text += "*** Connected to VK2BBS\r\n";
  text += "\r\n";
  text += "Welcome to VK2BBS, Sydney packet mailbox.\r\n";
  if (newPrivate) {
    std::snprintf(line, sizeof line, "You have %" PRId64 " new private message(s).\r\n", newPrivate);
    text += line;
  }
  std::snprintf(line, sizeof line, "Last message %d, last listed %d.\r\n",
                listing.empty() ? listTop : listing.front().number, listTop);
  text += line;
  text += "VK2XYZ de VK2BBS BBS> L\r\n";
  text += support::kListHeading;
  text += "\r\n";
  Rng pager(plan.seed * 0x94D049BB133111EBULL + 5);
  auto writeListing = [&](int64_t count) {
    int64_t untilPrompt = 18 + pager.Below(5);
    for (int64_t k = 0; k < count; ++k) {
      AppendCaptureLine(listing[size_t(k)], text);
      if (--untilPrompt == 0 && k + 1 < count) {
        text += "(A)bort, (C)ontinue or <Return> ? \r\n";
        untilPrompt = 18 + pager.Below(5);
      }
    }
  };
  writeListing(int64_t(listing.size()));
  const int64_t repeats = std::min<int64_t>(plan.repeats, int64_t(listing.size()));
  text += "VK2XYZ de VK2BBS BBS> L\r\n";
  if (repeats) {
    text += support::kListHeading;
    text += "\r\n";
    writeListing(repeats);
  } else {
    text += "No new messages.\r\n";
  }
  text += "VK2XYZ de VK2BBS BBS> B\r\n";
  text += "73 de VK2BBS, see you again soon.\r\n";
  text += "*** Disconnected from VK2BBS\r\n";
  WriteText(capture / "VK2BBS", text);

  const int64_t headerLines = int64_t(listing.size()) + repeats;
  std::printf(
      "%s: list %" PRId64 " records (%" PRId64 " plain, %" PRId64 " tagged, %" PRId64
      " killed), numbers %d..%d; capture %" PRId64 " header lines: %" PRId64 " known, %" PRId64
      " new (%" PRId64 " new private for VK2XYZ), %" PRId64 " read private, %" PRId64 " repeated\n",
      dir.c_str(), plan.records, plain, tagged, killed, plan.records ? plan.numbers[0] : 0, listTop,
      headerLines, known, plan.newCount, newPrivate, readPrivate, repeats);
  if (plan.oldStep < 1.0 && plan.oldZone > 0)
    std::printf("note: numbers are short, so old marked headers share numbers (mean step %.2f)\n",
                plan.oldStep);
  return 0;
}
