// Placeholder translation unit so the library exists before its first window lands.
namespace batch_placeholder {}
