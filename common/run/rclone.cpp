/*
 * Runs rclone as a child program and turns its exit code, error text and output into results the
 * rest of the program can act on. Each operation builds an argument list and passes it to Call,
 * which runs it and sorts a failure into a RemoteProblem; RemoteProblemText later words that for
 * the user. A listing is collected as JSON text in full and parsed only after rclone has
 * succeeded. In each command "--" stands before the paths, so that a path starting with a dash is
 * not read as an option.
 */
#include "common/run/rclone.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace mero {
namespace {

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(),
                     [&](std::string_view p) { return Contains(text, p); });
}

// Works byte by byte. The cast matters for bytes above 0x7F, which as negative values would make
// std::tolower undefined.
std::string Lowered(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A reader of the little JSON rclone's listing is: an array of flat objects whose
// values are strings, numbers, booleans, null, or objects and arrays that are skipped.
class Json {
 public:
  explicit Json(std::string_view text) : text_(text) {}

  // Accepts one array and nothing but white space after it; "[]" succeeds with no entries. On
  // failure the entries read so far stay in the vector, so the caller has to discard them.
  bool Listing(std::vector<RemoteEntry>& entries) {
    Space();
    if (!Take('[')) return false;
    Space();
    if (Take(']')) return End();
    do {
      RemoteEntry entry;
      if (!Entry(entry)) return false;
      entries.push_back(std::move(entry));
      Space();
    } while (Take(','));
    return Take(']') && End();
  }

 private:
  bool End() {
    Space();
    return at_ == text_.size();
  }
  void Space() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  // Moves forward past the character only on a match, so callers can try one character and then
  // another at the same place.
  bool Take(char c) {
    Space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // The keys may come in any order, and one that is absent leaves the field as RemoteEntry set it.
  // A key of no interest still has its value parsed by Skip, since that is the only way to find
  // where the next key begins.
  bool Entry(RemoteEntry& entry) {
    if (!Take('{')) return false;
    if (Take('}')) return true;
    do {
      std::string key;
      if (!String(key) || !Take(':')) return false;
      // Bool does not pass over white space itself, so it has to be done here.
      Space();
      if (key == "Path") {
        if (!String(entry.path)) return false;
      } else if (key == "Size") {
        if (!Number(entry.size)) return false;
      } else if (key == "IsDir") {
        if (!Bool(entry.dir)) return false;
      } else if (!Skip(0)) {
        return false;
      }
    } while (Take(','));
    return Take('}');
  }

  // Leaves the position alone when neither word matches, which lets Skip try other kinds of value
  // next. Letters directly after the word are left for the next Take to reject.
  bool Bool(bool& value) {
    if (text_.substr(at_, 4) == "true") {
      at_ += 4;
      value = true;
      return true;
    }
    if (text_.substr(at_, 5) == "false") {
      at_ += 5;
      value = false;
      return true;
    }
    return false;
  }

  bool Number(std::int64_t& value) {
    Space();
    const bool negative = at_ < text_.size() && text_[at_] == '-';
    if (negative) ++at_;
    const std::size_t start = at_;
    std::int64_t n = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      // Stops before overflow: n is at most 922337203685477579 here, so n * 10 + 9 is at most
      // 9223372036854775799, which still fits. A longer number fails the listing instead of
      // wrapping round.
      if (n > (INT64_MAX - 9) / 10) return false;
      n = n * 10 + (text_[at_++] - '0');
    }
    if (at_ == start) return false;
    value = negative ? -n : n;
    return true;
  }

  // Writes one code point as one to four bytes, six bits in each byte after the first. For example
  // 0x142 gives 0xC0 | 5 and 0x80 | 2, that is C5 82.
  static void PutUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  // Reads exactly four hex digits, the highest first: "0142" gives 0x142. A failure may leave the
  // position partway through them, which does no harm because the whole listing is then given up.
  bool Hex4(std::uint32_t& c) {
    if (at_ + 4 > text_.size()) return false;
    c = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[at_++];
      c <<= 4;
      if (h >= '0' && h <= '9') {
        c |= static_cast<std::uint32_t>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        c |= static_cast<std::uint32_t>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        c |= static_cast<std::uint32_t>(h - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  // Bytes outside escapes are copied as they are, so UTF-8 text passes through unchanged. Text
  // that ends before the closing quote is a failure.
  bool String(std::string& out) {
    if (!Take('"')) return false;
    out.clear();
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ == text_.size()) return false;
      const char e = text_[at_++];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          std::uint32_t c1 = 0;
          if (!Hex4(c1)) return false;
          // Code points above 0xFFFF come as two escapes, a high half and a low half. For D83D and
          // DE00 the sum is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          if (c1 >= 0xD800 && c1 < 0xDC00 && text_.substr(at_, 2) == "\\u") {
            at_ += 2;
            std::uint32_t c2 = 0;
            if (!Hex4(c2) || c2 < 0xDC00 || c2 >= 0xE000) return false;
            c1 = 0x10000 + ((c1 - 0xD800) << 10) + (c2 - 0xDC00);
          }
          PutUtf8(out, c1);
          break;
        }
        // A quote, a backslash and a slash stand for themselves.
        default:
          out += e;
      }
    }
    return false;
  }

  // Any value, passed over.
  bool Skip(int depth) {
    // Bounds the recursion, so that deeply nested input fails instead of using up the stack.
    if (depth > 16) return false;
    Space();
    if (at_ == text_.size()) return false;
    const char c = text_[at_];
    if (c == '"') {
      std::string ignored;
      return String(ignored);
    }
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++at_;
      // An empty object or array has to be caught here, because the loop below demands at least
      // one value.
      if (Take(close)) return true;
      do {
        if (c == '{') {
          std::string key;
          if (!String(key) || !Take(':')) return false;
        }
        if (!Skip(depth + 1)) return false;
      } while (Take(','));
      return Take(close);
    }
    bool flag = false;
    if (Bool(flag)) return true;
    if (text_.substr(at_, 4) == "null") {
      at_ += 4;
      return true;
    }
    // Number takes only the whole part: of "1.5e3" it reads the 1, and the loop below passes over
    // ".5e3".
    std::int64_t n = 0;
    if (!Number(n)) return false;
    // A fraction or an exponent, which no field read here has.
    while (at_ < text_.size() &&
           (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.' ||
            text_[at_] == 'e' || text_[at_] == 'E' || text_[at_] == '+' || text_[at_] == '-')) {
      ++at_;
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// A local path as rclone takes it for a local one whatever it holds: rclone reads a
// colon before the first separator as the end of a remote's name, so a relative path
// starts with the current folder.
std::string Local(const std::string& path) {
  // "/kopie" and "C:\kopie" stay as they are, while "kopie:1/plik" becomes "./kopie:1/plik".
  const bool absolute =
      !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
  return absolute ? path : "./" + path;
}

const char* ProblemText(RemoteProblem problem) {
  switch (problem) {
    case RemoteProblem::kNone:
      return "";
    case RemoteProblem::kNoRclone:
      return "nie znaleziono programu rclone";
    case RemoteProblem::kUnknownRemote:
      return "rclone nie zna takiego miejsca zdalnego (dodaj je poleceniem rclone config)";
    case RemoteProblem::kUnreachable:
      return "nie można połączyć się z serwerem";
    case RemoteProblem::kLogin:
      return "serwer nie przyjął logowania (błędna nazwa użytkownika lub hasło)";
    case RemoteProblem::kFull:
      return "brak miejsca w miejscu zdalnym";
    case RemoteProblem::kDropped:
      return "połączenie z serwerem zostało przerwane";
    case RemoteProblem::kNotFound:
      return "nie ma takiego foldera lub pliku w miejscu zdalnym";
    case RemoteProblem::kStopped:
      return "przerwano na żądanie";
    case RemoteProblem::kOther:
      break;
  }
  return "rclone zgłosił błąd";
}

}  // namespace

bool IsRemoteTarget(std::string_view target) {
  return target.substr(0, std::string_view(kRclonePrefix).size()) == kRclonePrefix;
}

std::optional<std::string> RemoteOf(std::string_view target, std::string& error) {
  // What remains must be a remote's name, a colon and a path, which may be empty. The colon is
  // looked at before rest.front(), so an empty rest is refused without reading its first
  // character. A separator before the colon, as in "a/b:c", means the colon does not end a
  // remote's name.
  std::string_view rest = target.substr(std::string_view(kRclonePrefix).size());
  const std::size_t colon = rest.find(':');
  if (!IsRemoteTarget(target) || colon == 0 || colon == std::string_view::npos ||
      rest.front() == '-' || rest.find_first_of("/\\") < colon) {
    error = "Niepoprawne miejsce zdalne: " + std::string(target) +
            " (podaj rclone:NAZWA:ścieżka, np. rclone:serwer:kopie)";
    return std::nullopt;
  }
  return std::string(rest);
}

std::string RemoteChild(const std::string& remote, const std::string& name) {
  // No slash is put after the colon, because on some remotes "serwer:/a" is another place than
  // "serwer:a". A folder gets one: "serwer:kopie" and "a" give "serwer:kopie/a".
  if (remote.empty() || remote.back() == ':' || remote.back() == '/') return remote + name;
  return remote + "/" + name;
}

// The first group that matches wins, so the order of the tests decides when the text fits several:
// "quota" with "connection reset" gives kFull. The phrases must be written in lower case, as the
// text is lowered first. Exit codes come last, since the text tells more.
RemoteProblem ClassifyRcloneErrors(int exit_code, std::string_view errors) {
  if (exit_code == 0) return RemoteProblem::kNone;
  const std::string said = Lowered(errors);
  if (ContainsAny(said, {"didn't find section in config file", "config file not found"})) {
    return RemoteProblem::kUnknownRemote;
  }
  if (ContainsAny(
          said, {"unable to authenticate", "bad password", "authentication failed",
                 "failed to authenticate", "401 unauthorized", "invalid_grant", "login failed"})) {
    return RemoteProblem::kLogin;
  }
  if (ContainsAny(said, {"no space left", "quota", "insufficient storage", "disk full",
                         "storage full", "not enough space"})) {
    return RemoteProblem::kFull;
  }
  if (ContainsAny(said, {"connection lost", "connection reset", "broken pipe", "unexpected eof",
                         "use of closed network connection"})) {
    return RemoteProblem::kDropped;
  }
  if (ContainsAny(said, {"connection refused", "no route to host", "no such host",
                         "network is unreachable", "i/o timeout", "couldn't connect"})) {
    return RemoteProblem::kUnreachable;
  }
  // rclone's own codes for a folder and a file that are not there.
  if (exit_code == 3 || exit_code == 4) return RemoteProblem::kNotFound;
  return RemoteProblem::kOther;
}

std::string LastErrorLine(std::string_view errors) {
  // Line ends at the very end go first; otherwise the last line would come out empty.
  while (!errors.empty() && (errors.back() == '\n' || errors.back() == '\r')) {
    errors.remove_suffix(1);
  }
  const std::size_t start = errors.rfind('\n');
  std::string_view line = start == std::string_view::npos ? errors : errors.substr(start + 1);
  // "2027/01/03 06:49:48 " leads each line rclone writes.
  if (line.size() > 20 && line[4] == '/' && line[7] == '/' && line[10] == ' ' && line[13] == ':' &&
      line[16] == ':' && line[19] == ' ') {
    // "2027/01/03 06:49:48 ERROR : x" becomes "ERROR : x". The length test asks for more than 20
    // characters, so something is left after the cut.
    line.remove_prefix(20);
  }
  return std::string(line);
}

// What rclone said takes precedence over the exit code, which is shown only for kOther with
// nothing said.
std::string RemoteProblemText(const RemoteCall& call, const std::string& program) {
  std::string text = ProblemText(call.problem);
  if (call.problem == RemoteProblem::kNoRclone) {
    return text + " (" + program +
           "); zainstaluj rclone albo podaj jego ścieżkę w kluczu Rclone sekcji [Config] pliku "
           "ustawień";
  }
  if (!call.said.empty()) {
    text += " (rclone: " + call.said + ")";
  } else if (call.problem == RemoteProblem::kOther) {
    text += " (kod wyjścia " + std::to_string(call.exit_code) + ")";
  }
  return text;
}

// An empty vector means a readable listing with no entries; nullopt means unreadable text, and the
// entries parsed before the error are dropped with it.
std::optional<std::vector<RemoteEntry>> ParseListing(std::string_view json) {
  std::vector<RemoteEntry> entries;
  Json reader(json);
  if (!reader.Listing(entries)) return std::nullopt;
  return entries;
}

Rclone::Rclone(ChildPrograms& programs, std::string program)
    : programs_(programs), program_(std::move(program)) {}

RemoteCall Rclone::Call(std::vector<std::string> arguments,
                        const std::function<void(const char*, std::size_t)>& output) {
  ChildCommand command;
  // "-q" keeps rclone's progress and notices out of the error text, which is searched for phrases
  // and quoted to the user.
  command.argv = {program_, "-q"};
  command.argv.insert(command.argv.end(), std::make_move_iterator(arguments.begin()),
                      std::make_move_iterator(arguments.end()));
  command.on_output = output;
  const ChildEnd end = programs_.Run(command);
  RemoteCall call;
  call.exit_code = end.exit_code;
  // These three cases come before the classification because the exit code and error text describe
  // a failure of rclone's only when it started and ran to its own end.
  if (end.missing) {
    call.problem = RemoteProblem::kNoRclone;
  } else if (end.stopped) {
    call.problem = RemoteProblem::kStopped;
  } else if (end.start_error != 0) {
    call.problem = RemoteProblem::kOther;
  } else {
    call.problem = ClassifyRcloneErrors(end.exit_code, end.errors);
    if (call.problem != RemoteProblem::kNone) call.said = LastErrorLine(end.errors);
  }
  return call;
}

RemoteCall Rclone::List(const std::string& remote, std::vector<RemoteEntry>& entries) {
  std::string json;
  // Depth 2 covers the folder's own entries and those one folder down: "a/plik" is listed,
  // "a/b/plik" is not.
  RemoteCall call = Call({"lsjson", "-R", "--max-depth", "2", "--", remote},
                         [&](const char* bytes, std::size_t n) { json.append(bytes, n); });
  entries.clear();
  // A folder that is not there yet counts as an empty one, not as an error.
  if (call.problem == RemoteProblem::kNotFound) return {};
  if (!call.ok()) return call;
  auto parsed = ParseListing(json);
  if (!parsed) {
    // Rclone itself succeeded here, so the problem and its text have to be set by hand.
    call.problem = RemoteProblem::kOther;
    call.said = "lsjson: nieczytelna lista plików";
    return call;
  }
  entries = std::move(*parsed);
  return call;
}

// With "copyto" the destination is the file's own new name; "copy" would take it for a folder.
RemoteCall Rclone::Upload(const std::string& local_file, const std::string& remote_file) {
  // Every file put there is read back whole and compared with the set's own sums: the
  // checksum rclone would have the server compute besides would only read it once more.
  return Call({"copyto", "--ignore-checksum", "--", Local(local_file), remote_file});
}

namespace {

// "--include /NAME" for each name: those files of the folder and no other.
std::vector<std::string> Only(const std::vector<std::string>& names) {
  // The leading slash ties a name to the top of the folder, so a file of the same name deeper down
  // does not match. An empty list gives no filter, and the command then covers the whole folder.
  std::vector<std::string> filters;
  for (const std::string& name : names) {
    filters.push_back("--include");
    filters.push_back("/" + name);
  }
  return filters;
}

}  // namespace

RemoteCall Rclone::UploadFiles(const std::string& local_dir, const std::vector<std::string>& names,
                               const std::string& remote_dir) {
  // One file at a time: the index is small, and a remote that runs out of room then says
  // so rather than that a parallel transfer lost its pipe.
  std::vector<std::string> arguments = {"copy", "--ignore-checksum", "--transfers", "1"};
  for (std::string& filter : Only(names)) arguments.push_back(std::move(filter));
  // The paths must follow the filters, because after "--" nothing is read as an option.
  for (const std::string& path : {std::string("--"), Local(local_dir), remote_dir}) {
    arguments.push_back(path);
  }
  return Call(std::move(arguments));
}

// The files arrive as one stream with nothing between them, and a chunk's edge does not mark a
// file's edge. The names act only as filters and set no order, so the caller has to tell the files
// apart.
RemoteCall Rclone::ReadFiles(const std::string& remote_dir, const std::vector<std::string>& names,
                             const std::function<void(const char*, std::size_t)>& chunk) {
  // Never deeper than a set's folder, however much else the remote holds below.
  std::vector<std::string> arguments = {"cat", "--max-depth", "2"};
  for (std::string& filter : Only(names)) arguments.push_back(std::move(filter));
  arguments.push_back("--");
  arguments.push_back(remote_dir);
  return Call(std::move(arguments), chunk);
}

// Bytes may already have reached `chunk` when the call fails, so the caller must check the result
// before relying on them.
RemoteCall Rclone::Read(const std::string& remote_file,
                        const std::function<void(const char*, std::size_t)>& chunk) {
  return Call({"cat", "--", remote_file}, chunk);
}

// Copies what the folder holds, not the folder itself, and leaves other files in `local_dir` in
// place.
RemoteCall Rclone::Download(const std::string& remote_dir, const std::string& local_dir) {
  return Call({"copy", "--", remote_dir, Local(local_dir)});
}

// "purge" deletes the folder with everything below it, so `remote_dir` must name the very folder
// meant to go, not one above it.
RemoteCall Rclone::Remove(const std::string& remote_dir) {
  return Call({"purge", "--", remote_dir});
}

}  // namespace mero
