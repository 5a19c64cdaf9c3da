/*
 * Allocates width * height * 4 bytes, all zero, alpha included.
 */
#include "CVPixelBuffer.h"

CVPixelBuffer::CVPixelBuffer(size_t width, size_t height)
    : m_width(width), m_height(height), m_bytes(width * height * 4, 0)
{
}
