/*
 * Supplies the fixed list of file names that make up a backup, built on the first call and shared
 * by every later one.
 */
#include "common/format/backup_set.h"

namespace mero {

const std::vector<std::string>& BackupSet() {
  // Initialization of a local static is thread-safe, and the returned reference stays valid until
  // static destruction, so callers need no copy. A name added here must fit the name field of an
  // index record, as EncodeRecord cuts anything beyond 20 bytes; the longest now take 15.
  static const std::vector<std::string> names = {
      "Merolinta.exe",   "Ferno.db",      "Ferno.px",       "Balto.db",       "Balto.px",
      "Balto.xg0",       "Balto.yg0",     "VarsiLum.db",    "VarsiLum.px",    "Marovska.db",
      "Marovska.px",     "Marovska.mb",   "Tesvalind.db",   "Tesvalind.px",   "Tesvalind.xg0",
      "Tesvalind.yg0",   "Bordeni.db",    "Bordeni.mb",     "Bordeni.px",     "Merolinta.db",
      "Merolinta.mb",    "Merolinta.px",  "Merolinta.xg0",  "Merolinta.xg1",  "Merolinta.xg2",
      "Merolinta.xg3",   "Merolinta.xg4", "Merolinta.yg0",  "Merolinta.yg1",  "Merolinta.yg2",
      "Merolinta.yg3",   "Merolinta.yg4", "MerolintaWe.db", "MerolintaWe.px", "MerolintaWe.xg0",
      "MerolintaWe.yg0", "Ludravik.db",   "Ludravik.px",    "Sweno.db",       "Sweno.px",
      "Gimbero.db",      "Gimbero.px",    "Gimbero.xg0",    "Gimbero.yg0",    "Dunka.db",
      "Oskalo.db",       "Oskalo.px",     "Havernostik.db", "Havernostik.px", "Havernostik.xg0",
      "Havernostik.yg0", "Pradel.db",     "Pradel.px",      "Kolmira.db",     "Kolmira.px",
      "Sterbano.db",     "Sterbano.px",   "Sterbano.xg0",   "Sterbano.yg0",   "Lannigor.db",
      "Lannigor.px",     "Lannigor.xg0",  "Lannigor.yg0"};
  return names;
}

}  // namespace mero
