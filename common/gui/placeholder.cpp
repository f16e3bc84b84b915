// Placeholder until the shared window pieces are built.
namespace mero {
void CommonGuiPlaceholder() {}
}  // namespace mero
