// The sets our retention keeps, against those restic's forget keeps for the same times and
// rules: restic is the peer whose rules ours follow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/format/set_info.h"
#include "common/run/retention.h"
#include "tests/support/program_run.h"
#include "tests/support/system.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::Ran;
using test::RunProgram;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

constexpr const char* kRestic = "/usr/bin/restic";
constexpr const char* kPython = "/usr/bin/python3";
// A zone with its summer time, so that the offsets of the sets change in the run.
constexpr const char* kZone = "Europe/Warsaw";

// A repository opens in a few milliseconds with a key made cheap to derive: the one restic
// makes takes half a second of processor time at every command. The master key stays, so
// the snapshots are restic's own; only the password's key file is written anew.
constexpr const char* kCheapKey = R"(
import base64, hashlib, json, os, sys
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.poly1305 import Poly1305

def derive(salt, n, r, p):
    return hashlib.scrypt(os.environ["RESTIC_PASSWORD"].encode(), salt=salt, n=n, r=r, p=p,
                          maxmem=1 << 30, dklen=64)

keys = sys.argv[1]
(name,) = os.listdir(keys)
key = json.load(open(os.path.join(keys, name)))
salt = base64.b64decode(key["salt"])
blob = base64.b64decode(key["data"])
old = derive(salt, key["N"], key["r"], key["p"])
opened = Cipher(algorithms.AES(old[:32]), modes.CTR(blob[:16])).decryptor()
master = opened.update(blob[16:-16]) + opened.finalize()
key.update(N=16, r=1, p=1)
new = derive(salt, 16, 1, 1)
iv = os.urandom(16)
sealed = Cipher(algorithms.AES(new[:32]), modes.CTR(iv)).encryptor()
text = sealed.update(master) + sealed.finalize()
# Poly1305-AES: the nonce encrypted with the MAC key's first half makes the tag's s.
nonce = Cipher(algorithms.AES(new[32:48]), modes.ECB()).encryptor()
tag = Poly1305.generate_tag(new[48:64] + nonce.update(iv) + nonce.finalize(), text)
key["data"] = base64.b64encode(iv + text + tag).decode()
out = json.dumps(key).encode()
os.remove(os.path.join(keys, name))
open(os.path.join(keys, hashlib.sha256(out).hexdigest()), "wb").write(out)
)";

// Why restic cannot serve here, or "".
std::string WhyNoOracle() {
  if (::access(kRestic, X_OK) != 0) return "restic is not installed (scripts/setup installs it)";
  if (::access((std::string("/usr/share/zoneinfo/") + kZone).c_str(), R_OK) != 0) {
    return "the time zone data is not installed (tzdata)";
  }
  if (RunProgram({kPython, "-c", "import cryptography"}).code != 0) {
    return "Python's cryptography module is missing (python3-cryptography)";
  }
  return "";
}

struct Backup {
  std::string local;  // "2026-03-02 10:00:00", as restic's --time takes it
  DatedSet dated;
  int day = 0;
};

// One to three backups on each of `days` days from 15 February 2026, at random times of
// the working day, the same every run; in the zone the process is in.
std::vector<Backup> BackupsInZone(int days) {
  std::mt19937 random(20260215);
  std::vector<Backup> backups;
  for (int day = 0; day < days; ++day) {
    const int count = std::uniform_int_distribution<int>(1, 3)(random);
    std::set<int> minutes;
    while (static_cast<int>(minutes.size()) < count) {
      minutes.insert(std::uniform_int_distribution<int>(6 * 60, 23 * 60 + 59)(random));
    }
    for (const int minute : minutes) {
      std::tm local{};
      local.tm_year = 2026 - 1900;
      local.tm_mon = 1;
      local.tm_mday = 15 + day;
      local.tm_hour = minute / 60;
      local.tm_min = minute % 60;
      local.tm_sec = std::uniform_int_distribution<int>(0, 59)(random);
      local.tm_isdst = -1;
      const std::time_t when = std::mktime(&local);
      char text[32];
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
      backups.push_back({text, {when, static_cast<int>(local.tm_gmtoff / 60)}, day});
    }
  }
  return backups;
}

std::vector<Backup> SimulatedBackups(int days) {
  std::vector<Backup> backups;
  {
    const ScopedEnv zone("TZ", kZone);
    ::tzset();
    backups = BackupsInZone(days);
  }
  ::tzset();
  return backups;
}

std::string Flags(const RetentionPolicy& p) {
  std::string flags;
  const auto add = [&](const char* name, int n) {
    if (n > 0) flags += std::string(" --keep-") + name + " " + std::to_string(n);
  };
  add("last", p.last);
  add("daily", p.daily);
  add("weekly", p.weekly);
  add("monthly", p.monthly);
  add("yearly", p.yearly);
  return flags;
}

// The moments of the snapshots in the "keep" lists of forget's JSON.
std::set<std::int64_t> KeptMoments(const std::string& json) {
  std::set<std::int64_t> moments;
  for (std::size_t at = json.find("\"keep\":["); at != std::string::npos;
       at = json.find("\"keep\":[", at)) {
    at += 8;
    int depth = 1;
    std::size_t end = at;
    for (; end < json.size() && depth > 0; ++end) {
      if (json[end] == '[') ++depth;
      if (json[end] == ']') --depth;
    }
    const std::string list = json.substr(at, end - at);
    for (std::size_t t = list.find("\"time\":\""); t != std::string::npos;
         t = list.find("\"time\":\"", t + 1)) {
      const std::size_t from = t + 8;
      std::string text = list.substr(from, list.find('"', from) - from);
      // Whole seconds, as the times were given.
      if (const auto dot = text.find('.'); dot != std::string::npos) {
        text.erase(dot, text.find_first_of("+-Z", dot) - dot);
      }
      if (text.back() == 'Z') text.replace(text.size() - 1, 1, "+00:00");
      const auto parsed = ParseLocalText(text);
      EXPECT_TRUE(parsed.has_value()) << text;
      if (parsed) moments.insert(parsed->first);
    }
    at = end;
  }
  return moments;
}

Ran Shell(const std::string& script, const std::string& dir) {
  WriteFile(dir + "script.sh", "set -e\n" + script);
  return RunProgram({"/bin/sh", dir + "script.sh"});
}

// Each backup drops what the policy keeps no more, as the folder's backup does; after the
// backups of each tenth day (and the last), the sets left are those restic keeps of the
// same times. The 90 days take a few seconds; MERO_RETENTION_ORACLE=all runs 400 days.
TEST(RetentionOracle, TheSetsKeptAreThoseResticKeeps) {
  if (const std::string why = WhyNoOracle(); !why.empty()) GTEST_SKIP() << why;
  const char* all = std::getenv("MERO_RETENTION_ORACLE");
  const int days = all != nullptr && std::string(all) == "all" ? 400 : 90;
  const std::vector<Backup> backups = SimulatedBackups(days);
  std::vector<int> checkpoints;
  for (int day = 9; day < days; day += 10) checkpoints.push_back(day);
  if (checkpoints.back() != days - 1) checkpoints.push_back(days - 1);

  TempDir temp;
  const std::string repo = temp.path() + "repo";
  const std::string data = temp.Sub("data");
  WriteFile(data + "Ferno.db", "rekordy");
  WriteFile(temp.path() + "cheap_key.py", kCheapKey);
  const std::string env =
      "export RESTIC_PASSWORD=haslo RESTIC_REPOSITORY='" + repo + "' TZ=" + kZone + "\n";
  Ran ran = Shell(env + std::string(kRestic) + " init -q\n" + kPython + " '" + temp.path() +
                      "cheap_key.py' '" + repo + "/keys'\n",
                  temp.path());
  ASSERT_EQ(ran.code, 0) << ran.err;
  // One snapshot for each backup, each tagged with every checkpoint it is made before.
  // Each backup waits a fifth of a second after taking its lock, and backups at once into
  // one repository trip over each other's locks; so they run in a few copies of the
  // repository, which share its key, and their snapshots are put together after.
  constexpr std::size_t kWriters = 8;
  std::string script = env;
  for (std::size_t w = 0; w < kWriters; ++w) {
    const std::string copy = repo + "-" + std::to_string(w);
    script += "cp -r '" + repo + "' '" + copy + "'\n(\n";
    for (std::size_t i = w; i < backups.size(); i += kWriters) {
      std::string tags;
      for (std::size_t c = 0; c < checkpoints.size(); ++c) {
        if (backups[i].day <= checkpoints[c]) {
          tags += (tags.empty() ? "c" : ",c") + std::to_string(c);
        }
      }
      script += std::string(kRestic) + " -r '" + copy + "' backup -q --no-cache --host h --time '" +
                backups[i].local + "' --tag " + tags + " '" + data + "'\n";
    }
    script += ") &\n";
  }
  script += "wait\n";
  for (std::size_t w = 0; w < kWriters; ++w) {
    const std::string copy = repo + "-" + std::to_string(w);
    script += "cp -rn '" + copy + "/data' '" + copy + "/index' '" + copy + "/snapshots' '" + repo +
              "/'\n";
  }
  ran = Shell(script, temp.path());
  ASSERT_EQ(ran.code, 0) << ran.err;

  const std::vector<RetentionPolicy> policies = {
      DefaultRetention(),          {.daily = 7, .weekly = 4, .monthly = 3},
      OlderSetsPolicy(2),          {.daily = 3, .weekly = 2, .yearly = 1},
      {.weekly = 3, .monthly = 2}, {.last = 2, .monthly = 6, .yearly = 3},
  };
  // Every forget at once, each into a file of its own.
  script = env;
  for (std::size_t p = 0; p < policies.size(); ++p) {
    for (std::size_t c = 0; c < checkpoints.size(); ++c) {
      script += std::string(kRestic) + " forget --no-lock --no-cache --dry-run --json --tag c" +
                std::to_string(c) + Flags(policies[p]) + " > '" + temp.path() + "forget_" +
                std::to_string(p) + "_" + std::to_string(c) + ".json'\n";
    }
  }
  ran = Shell(script, temp.path());
  ASSERT_EQ(ran.code, 0) << ran.err;

  for (std::size_t p = 0; p < policies.size(); ++p) {
    SCOPED_TRACE(Flags(policies[p]));
    std::vector<DatedSet> kept;
    std::size_t next = 0;
    std::size_t restic_last = 0;
    for (std::size_t c = 0; c < checkpoints.size(); ++c) {
      for (; next < backups.size() && backups[next].day <= checkpoints[c]; ++next) {
        kept.push_back(backups[next].dated);
        const std::vector<bool> keep = KeptByPolicy(kept, policies[p]);
        std::vector<DatedSet> left;
        for (std::size_t i = 0; i < kept.size(); ++i) {
          if (keep[i]) left.push_back(kept[i]);
        }
        kept = std::move(left);
      }
      std::set<std::int64_t> ours;
      for (const DatedSet& set : kept) ours.insert(set.made);
      const std::set<std::int64_t> restic = KeptMoments(test::ReadFile(
          temp.path() + "forget_" + std::to_string(p) + "_" + std::to_string(c) + ".json"));
      EXPECT_EQ(ours, restic) << "after day " << checkpoints[c] + 1;
      restic_last = restic.size();
    }
    std::cout << "[ oracle   ] " << days << " days, " << backups.size() << " backups,"
              << Flags(policies[p]) << ": restic keeps " << restic_last << ", ours " << kept.size()
              << " (compared after " << checkpoints.size() << " of the days)\n";
  }
}

}  // namespace
}  // namespace mero
