#pragma once

#include <string>
#include <vector>

#include "common/format/checksum.h"
#include "common/format/set_sums.h"

namespace mero::test {

// A fixed identity for a set made in a test; `n` tells sets apart.
Checksum SetIdentity(int n);

// The sums of `index` and `data` as the packing makes them: one file per record of the
// index, its bytes cut from `data` in turn (the whole data as one file when the records
// do not add up to it).
SetSums SumsOf(const std::string& index, const std::string& data, int set = 1);

// The bytes of the sums file of each medium of a set with this index copy and these
// volumes, as a backup onto media writes them; a folder set is the case of one volume.
std::vector<std::string> MediaSums(const std::string& index,
                                   const std::vector<std::string>& volumes, int set = 1);
// The same before they are written out.
std::vector<SetSums> MediaSetSums(const std::string& index, const std::vector<std::string>& volumes,
                                  int set = 1);

}  // namespace mero::test
