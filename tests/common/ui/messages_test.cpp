#include "common/ui/messages.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <locale.h>
#endif

#include <cerrno>
#include <string>

#include "common/platform/io_error.h"

namespace mero {
namespace {

// The figures of an outcome, in Polish: the plural forms and the decimal comma.
TEST(Messages, CountsSizesAndTimesReadAsPolish) {
  const struct {
    const char* name;
    std::string got;
    std::string want;
  } rows[] = {
      {"one file, one byte", FilesAndBytes(1, 1), "1 plik, 1 bajt"},
      {"a few", FilesAndBytes(3, 4), "3 pliki, 4 bajty"},
      {"twelve to fourteen take the many form", FilesAndBytes(12, 14), "12 plików, 14 bajtów"},
      {"twenty-two takes the few form", FilesAndBytes(22, 5), "22 pliki, 5 bajtów"},
      {"zero", FilesAndBytes(0, 0), "0 plików, 0 bajtów"},
      {"thousands grouped, a short size beside", FilesAndBytes(63, 12345678),
       "63 pliki, 12 345 678 bajtów (11,7 MB)"},
      {"kilobytes", ShortSize(1536), "1,5 kB"},
      {"large sizes keep whole units", ShortSize(std::int64_t{1500} << 20), "1,4 GB"},
      {"a hundred megabytes and more without a decimal", ShortSize(std::int64_t{200} << 20),
       "200 MB"},
      {"seconds", Duration(7), "7 s"},
      {"minutes", Duration(125), "2 min 05 s"},
      {"hours", Duration(3725), "1 h 02 min"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.got, row.want);
  }
}

// A system error we have no text for is told in the system's words, in Polish where the
// system has the Polish locale; never empty.
TEST(Messages, SystemErrorsWithoutATextOfOursUseTheSystemsOwn) {
  const std::string reason = SystemReason(EPIPE);
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(reason, SystemErrorText(EPIPE));
  // Our own texts stay first.
  EXPECT_EQ(SystemReason(ENOSPC), "brak miejsca na nośniku");
#ifndef _WIN32
  const locale_t polish = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "pl_PL.UTF-8", nullptr);
  if (polish == locale_t{}) {
    GTEST_SKIP() << "the Polish locale is not made here (localedef -i pl_PL -f UTF-8 "
                    "pl_PL.UTF-8); the system's English text is used then";
  }
  freelocale(polish);
  EXPECT_EQ(reason, "Przerwany potok");
#endif
}

}  // namespace
}  // namespace mero
