"""Files of the viewer shell tests: the frames view's 3-frame CT and an enhanced ultrasound file whose
frames make two volumes."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "views"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "core", "series"))

import make_series_fixtures  # noqa: E402
import make_view_files  # noqa: E402


def main():
    out = sys.argv[1]
    make_view_files.main()
    make_series_fixtures.enhanced_us(os.path.join(out, "us2.dcm"), [1, 1, 2, 2])


if __name__ == "__main__":
    main()
