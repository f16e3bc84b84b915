#include "common/commit/plan_codec.h"

#include <cstdint>
#include <cstdio>

namespace mero {
namespace {

// The journal: a fixed first line, the kind, the number of files, one line per file
// (its three names, each as length:bytes, and 1 when the file existed), then a check
// line. Names are bare, so a folder that is mounted elsewhere later still recovers.
// The kind in lower case marks a plan that was undone and only could not be removed.
// A plan that keeps the earlier files (KeepAside) says so by its own first line and a
// line of its three names before the check line, so that plans without one read as
// they always did.
// A plan whose new files come from a folder (TakeFrom) has a third first line, may name
// no new file for an entry, and ends with a line of that folder's two names.
constexpr const char* kMagic = "MEROLINTA-PLAN 1\n";
constexpr const char* kKeepingMagic = "MEROLINTA-PLAN 2\n";
constexpr const char* kTakingMagic = "MEROLINTA-PLAN 3\n";
constexpr const char* kKeepTag = "KEEP ";
constexpr const char* kFromTag = "FROM ";
constexpr const char* kCheckTag = "END ";

std::string Checksum(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

std::string Field(const std::string& text) {
  return std::to_string(text.size()) + ":" + text;
}

class Decoder {
 public:
  explicit Decoder(const std::string& text) : text_(text) {}

  std::optional<Plan> Read() {
    const std::size_t check_at = text_.rfind(kCheckTag);
    if (check_at == std::string::npos ||
        text_.compare(check_at, std::string::npos,
                      kCheckTag + Checksum(text_.substr(0, check_at)) + '\n') != 0) {
      return std::nullopt;
    }
    const bool taking = Literal(kTakingMagic);
    bool keeping = !taking && Literal(kKeepingMagic);
    if (!taking && !keeping && !Literal(kMagic)) return std::nullopt;
    Plan plan;
    auto kind = Char();
    if (kind == 'r' || kind == 'b' || kind == 'u') {
      plan.undone = true;
      kind = static_cast<char>(*kind - 'a' + 'A');
    }
    if (kind != 'R' && kind != 'B' && (kind != 'U' || !taking)) return std::nullopt;
    plan.kind = static_cast<ReplaceKind>(*kind);
    if (!Literal("\n")) return std::nullopt;
    const auto count = Number('\n');
    if (!Literal("\n") || !count) return std::nullopt;
    for (std::size_t i = 0; i < *count; ++i) {
      PlanEntry entry;
      for (std::string* name : {&entry.names.name, &entry.names.temp, &entry.names.aside}) {
        const auto field = Name(taking && name == &entry.names.temp);
        if (!field) return std::nullopt;
        *name = *field;
      }
      const auto had = Char();
      if (!had || (*had != '0' && *had != '1') || !Literal("\n")) return std::nullopt;
      entry.had_file = *had == '1';
      plan.entries.push_back(entry);
    }
    if (taking) keeping = text_.compare(at_, std::string(kKeepTag).size(), kKeepTag) == 0;
    if (keeping) {
      KeepAside keep;
      if (!Literal(kKeepTag)) return std::nullopt;
      for (std::string* name : {&keep.parent, &keep.assembling, &keep.kept}) {
        const auto field = Name();
        if (!field) return std::nullopt;
        *name = *field;
      }
      if (!Literal("\n")) return std::nullopt;
      plan.keep = keep;
    }
    if (taking) {
      TakeFrom from;
      if (!Literal(kFromTag)) return std::nullopt;
      for (std::string* name : {&from.parent, &from.name}) {
        const auto field = Name();
        if (!field) return std::nullopt;
        *name = *field;
      }
      if (!Literal("\n")) return std::nullopt;
      plan.from = from;
    }
    if (at_ != check_at) return std::nullopt;
    return plan;
  }

 private:
  bool Literal(const std::string& literal) {
    if (text_.compare(at_, literal.size(), literal) != 0) return false;
    at_ += literal.size();
    return true;
  }
  std::optional<char> Char() {
    if (at_ >= text_.size()) return std::nullopt;
    return text_[at_++];
  }
  std::optional<std::size_t> Number(char end) {
    std::size_t value = 0;
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9' && at_ - start < 9) {
      value = value * 10 + static_cast<std::size_t>(text_[at_++] - '0');
    }
    if (at_ == start || at_ >= text_.size() || text_[at_] != end) return std::nullopt;
    return value;
  }
  // A bare name: never a path, so a plan can only move files within its own folder and
  // the sub-folders it names. Empty only where `may_be_empty`.
  std::optional<std::string> Name(bool may_be_empty = false) {
    const auto length = Number(':');
    if (!length || !Literal(":") || (*length == 0 && !may_be_empty) ||
        at_ + *length > text_.size()) {
      return std::nullopt;
    }
    std::string name = text_.substr(at_, *length);
    at_ += *length;
    if (name.empty()) return name;
    if (name == "." || name == ".." || name.find_first_of(std::string("/\\:\0", 4)) != name.npos) {
      return std::nullopt;
    }
    return name;
  }

  const std::string& text_;
  std::size_t at_ = 0;
};

}  // namespace

std::string EncodePlan(const Plan& plan) {
  std::string text = plan.from ? kTakingMagic : plan.keep ? kKeepingMagic : kMagic;
  const char kind = static_cast<char>(plan.kind);
  text += plan.undone ? static_cast<char>(kind - 'A' + 'a') : kind;
  text += '\n' + std::to_string(plan.entries.size()) + '\n';
  for (const PlanEntry& entry : plan.entries) {
    text += Field(entry.names.name) + Field(entry.names.temp) + Field(entry.names.aside);
    text += entry.had_file ? "1\n" : "0\n";
  }
  if (plan.keep) {
    text += kKeepTag + Field(plan.keep->parent) + Field(plan.keep->assembling) +
            Field(plan.keep->kept) + '\n';
  }
  if (plan.from) text += kFromTag + Field(plan.from->parent) + Field(plan.from->name) + '\n';
  return text + kCheckTag + Checksum(text) + '\n';
}

std::optional<Plan> DecodePlan(const std::string& text) {
  return Decoder(text).Read();
}

}  // namespace mero
